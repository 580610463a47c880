# HostedPlugin, the host's one seam over every format: each built plug-in
# opened through its path as the command-line host opens it, its parameters,
# programs, state and calls with changes, on Linux, under Wine and under
# qemu alike (LV2 where the host has lilv).
if(NOT TARGET ostrel_clap OR NOT TARGET ostrel_vst3)
    return()
endif()

# Not one of the VST 2 black-box programs (OSTREL_BLACKBOX_TESTS), which the
# installer test runs against the installed module alone: this one needs the
# build's other formats too.
add_executable(ostrel_host_plugin_tests host_plugin_test.cpp)
target_link_libraries(ostrel_host_plugin_tests PRIVATE ostrel_test_support ostrel_reference
                                                       GTest::gtest_main)
ostrel_warnings(ostrel_host_plugin_tests)
add_dependencies(ostrel_host_plugin_tests ostrel ostrel_vst3 ostrel_clap)
gtest_discover_tests(ostrel_host_plugin_tests DISCOVERY_TIMEOUT 60)
if(WIN32)
    # Relative to the test programs, which all sit in this folder.
    target_compile_definitions(ostrel_host_plugin_tests PRIVATE
        OSTREL_HOSTED_VST2="$<PATH:RELATIVE_PATH,$<TARGET_FILE:ostrel>,${CMAKE_CURRENT_BINARY_DIR}>"
        OSTREL_HOSTED_VST3="$<PATH:RELATIVE_PATH,${OSTREL_VST3_BUNDLE_DIR},${CMAKE_CURRENT_BINARY_DIR}>"
        OSTREL_HOSTED_CLAP="$<PATH:RELATIVE_PATH,$<TARGET_FILE:ostrel_clap>,${CMAKE_CURRENT_BINARY_DIR}>")
else()
    target_compile_definitions(ostrel_host_plugin_tests PRIVATE
        OSTREL_HOSTED_VST2="$<TARGET_FILE:ostrel>"
        OSTREL_HOSTED_VST3="${OSTREL_VST3_BUNDLE_DIR}"
        OSTREL_HOSTED_CLAP="$<TARGET_FILE:ostrel_clap>")
endif()
if(TARGET ostrel_lv2 AND NOT CMAKE_CROSSCOMPILING AND OSTREL_LILV_LIBRARY)
    target_compile_definitions(ostrel_host_plugin_tests PRIVATE
        OSTREL_HOSTED_LV2="${OSTREL_LV2_BUNDLE_DIR}")
    add_dependencies(ostrel_host_plugin_tests ostrel_lv2)
endif()
