# The AVX kernel against the portable one, linked in: every block count at
# which the kernel's loop structure changes, every bit pattern.
ostrel_whitebox_test(ostrel_wide_kernel_tests wide_kernel_test.cpp)
