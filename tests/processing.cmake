# The shaping processor: the reference (tests/reference) against its
# documented numbers, black-box tests through both modules, white-box tests
# of the kernels, and the shipped module on an emulated processor without AVX.

add_library(ostrel_processing_harness STATIC processing_harness.cpp)
target_link_libraries(ostrel_processing_harness PUBLIC ostrel_reference ostrel_test_support)
ostrel_warnings(ostrel_processing_harness)

ostrel_blackbox_test(ostrel_processing_tests
    processing_reference_test.cpp
    processing_shaping_test.cpp
    processing_examples_test.cpp
    processing_tail_patterns_test.cpp)
target_link_libraries(ostrel_processing_tests PRIVATE ostrel_processing_harness)

if(OSTREL_BLACKBOX_ONLY)
    return()
endif()


# Sanitizer runtimes do not run under the emulator; the plain builds cover it.
if(OSTREL_SANITIZE)
    return()
endif()

# Meant for the emulator only: on this machine's processor its first test
# would rightly fail, so it is not discovered as an ordinary test.
add_executable(ostrel_processing_no_avx processing_no_avx_test.cpp)
target_link_libraries(ostrel_processing_no_avx PRIVATE ostrel_processing_harness
                                                       GTest::gtest_main)
ostrel_warnings(ostrel_processing_no_avx)
add_dependencies(ostrel_processing_no_avx ostrel)
# Without the emulator it is skipped, saying which package is missing, and
# scripts/test.sh counts that skip as a failure in CI (docs/testing.md).
add_test(NAME ProcessingWithoutAvx.ShippedModuleUnderQemuNehalem
    COMMAND sh -c "command -v qemu-x86_64 >/dev/null || { echo 'missing package: qemu-user (no qemu-x86_64)'; exit 77; }; exec qemu-x86_64 -cpu Nehalem \"$0\""
            $<TARGET_FILE:ostrel_processing_no_avx>)
set_tests_properties(ProcessingWithoutAvx.ShippedModuleUnderQemuNehalem PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 600)
