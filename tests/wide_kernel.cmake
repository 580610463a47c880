# Every wide kernel against the reference's wide path and scalar path;
# the AVX and the AVX-512 kernel against the portable one, linked in: every
# block count at which a kernel's loop structure changes, every bit pattern;
# the AVX-512 kernel against the AVX one over a regular sample of all input
# bit patterns; and the rules that choose a kernel for a processor.
ostrel_whitebox_test(ostrel_wide_kernel_tests wide_kernel_test.cpp wide_kernel_patterns_test.cpp
                     wide_kernel_reference_test.cpp
                     wide_path_selection_test.cpp)
