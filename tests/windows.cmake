# Tests of the Windows build and of what must hold alike on Linux and Windows.

# The same identity, texts and output bits on every platform.
ostrel_blackbox_test(ostrel_identity_tests identity_test.cpp identity_reference.cpp)

# The portable kernel's fused multiply-add, which stands in for the platform's
# fmaf (MinGW-w64's rounds twice). Built for every platform, so it is not a
# white-box test that the Windows build leaves out.
add_executable(ostrel_fma_tests fused_multiply_add_test.cpp)
target_link_libraries(ostrel_fma_tests PRIVATE GTest::gtest_main)
target_include_directories(ostrel_fma_tests PRIVATE ${PROJECT_SOURCE_DIR})
ostrel_warnings(ostrel_fma_tests)
gtest_discover_tests(ostrel_fma_tests DISCOVERY_TIMEOUT 60)
