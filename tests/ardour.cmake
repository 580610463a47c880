# Ostrel in Ardour 7 (Debian: ardour), label "ardour": the VST 3 scanner on
# the bundle, and renders through each format's plug-in in a headless
# session. The package is large, so these run in a stage of their own
# (scripts/test.d/65-ardour.sh, test preset "ardour"); the dev preset leaves
# them out.
if(WIN32 OR CMAKE_CROSSCOMPILING OR OSTREL_SANITIZE OR OSTREL_SANITIZE_THREAD OR NOT TARGET ostrel_lv2)
    return()
endif()

add_executable(ostrel_ardour_tests ardour_host_test.cpp)
target_link_libraries(ostrel_ardour_tests PRIVATE ostrel_reference GTest::gtest_main)
target_include_directories(ostrel_ardour_tests PRIVATE ${PROJECT_SOURCE_DIR})
ostrel_warnings(ostrel_ardour_tests)
add_dependencies(ostrel_ardour_tests ostrel ostrel_vst3 ostrel_lv2)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/ardour-scratch)
target_compile_definitions(ostrel_ardour_tests PRIVATE
    OSTREL_ARDOUR_SCRATCH="${CMAKE_CURRENT_BINARY_DIR}/ardour-scratch"
    OSTREL_ARDOUR_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ardour"
    OSTREL_VST3_BUNDLE="${OSTREL_VST3_BUNDLE_DIR}"
    OSTREL_VST2_MODULE="$<TARGET_FILE:ostrel>"
    OSTREL_LV2_BUNDLE_FOLDER="${PROJECT_BINARY_DIR}/lv2")
gtest_discover_tests(ostrel_ardour_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ardour TIMEOUT 600)
