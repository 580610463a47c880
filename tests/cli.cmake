# End-to-end tests of the ostrel command-line host: they run the built
# program on files made by the tests, as a user does.
if(NOT TARGET ostrel_cli)
    return()
endif()

# ostrel_test_fixture(KIND VARIANT SOURCE SUFFIX [definitions...] [LINK option...]):
# test_KIND_VARIANT, a small plug-in of tests/fixtures built from SOURCE as
# a module's code is, named with SUFFIX (empty: the platform's), in the
# fixtures folder; each deliberate fault a definition.
function(ostrel_test_fixture kind variant source suffix)
    cmake_parse_arguments(PARSE_ARGV 4 fixture "" "" "LINK")
    set(name test_${kind}_${variant})
    add_library(${name} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/${source})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE ${fixture_UNPARSED_ARGUMENTS})
    target_link_options(${name} PRIVATE ${fixture_LINK})
    ostrel_module_code(${name})
    set_target_properties(${name} PROPERTIES PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
    if(suffix)
        set_target_properties(${name} PROPERTIES SUFFIX ${suffix})
    endif()
    list(APPEND OSTREL_TEST_EFFECTS ${name})
    set(OSTREL_TEST_EFFECTS ${OSTREL_TEST_EFFECTS} PARENT_SCOPE)
endfunction()

# The test effect (VST 2), built once clean and once for each deliberate fault.
function(ostrel_test_effect variant)
    ostrel_test_fixture(effect ${variant} TestEffect.cpp "" ${ARGN})
    set(OSTREL_TEST_EFFECTS ${OSTREL_TEST_EFFECTS} PARENT_SCOPE)
endfunction()

# The small CLAP effect, clean and once for each fault, for the validator's
# checks of the formats other than VST 2.
function(ostrel_test_clap variant)
    ostrel_test_fixture(clap ${variant} TestClapPlugin.cpp .clap ${ARGN})
    set(OSTREL_TEST_EFFECTS ${OSTREL_TEST_EFFECTS} PARENT_SCOPE)
endfunction()

# The small VST 3 effect, the binary itself named .vst3, clean and once for
# each fault.
function(ostrel_test_vst3 variant)
    ostrel_test_fixture(vst3 ${variant} TestVst3Plugin.cpp .vst3 ${ARGN})
    set(OSTREL_TEST_EFFECTS ${OSTREL_TEST_EFFECTS} PARENT_SCOPE)
endfunction()

find_package(nlohmann_json REQUIRED CONFIG)

set(OSTREL_TEST_EFFECTS)
ostrel_test_effect(clean)
ostrel_test_effect(nan TEST_EFFECT_NAN_OUTPUT)
ostrel_test_effect(long_display TEST_EFFECT_LONG_DISPLAY)
ostrel_test_effect(one_output TEST_EFFECT_ONE_OUTPUT)
ostrel_test_effect(null_entry TEST_EFFECT_NULL_ENTRY)
ostrel_test_effect(slow TEST_EFFECT_SLOW)
ostrel_test_effect(crash TEST_EFFECT_CRASH)
ostrel_test_effect(hang TEST_EFFECT_HANG)
ostrel_test_effect(recording TEST_EFFECT_RECORD)

ostrel_test_clap(clean)
ostrel_test_clap(nan TEST_CLAP_NAN_OUTPUT)
ostrel_test_clap(one_output TEST_CLAP_ONE_OUTPUT)
ostrel_test_clap(refuses_state TEST_CLAP_REFUSES_STATE)
ostrel_test_clap(crash_on_empty TEST_CLAP_CRASH_ON_EMPTY)
ostrel_test_clap(no_text TEST_CLAP_NO_TEXT)
ostrel_test_clap(refuses_init TEST_CLAP_REFUSES_INIT)
ostrel_test_clap(no_vendor TEST_CLAP_NO_VENDOR)
ostrel_test_clap(nan_after_change TEST_CLAP_NAN_AFTER_CHANGE)
ostrel_test_clap(one_activation TEST_CLAP_ONE_ACTIVATION)
ostrel_test_clap(four_instances TEST_CLAP_FOUR_INSTANCES)
ostrel_test_clap(locale_text TEST_CLAP_LOCALE_TEXT)
ostrel_test_clap(allocates TEST_CLAP_ALLOCATES)
ostrel_test_clap(locks TEST_CLAP_LOCKS)
# Kept mapped after dlclose, so that what init and deinit leave behind
# meets the next load, as with a module a host cannot unload.
ostrel_test_clap(one_load TEST_CLAP_ONE_LOAD LINK -Wl,-z,nodelete)

ostrel_test_vst3(clean)
ostrel_test_vst3(nan TEST_VST3_NAN_OUTPUT)
ostrel_test_vst3(refuses_state TEST_VST3_REFUSES_STATE)
ostrel_test_vst3(crash_on_empty TEST_VST3_CRASH_ON_EMPTY)
ostrel_test_vst3(locale_text TEST_VST3_LOCALE_TEXT)

ostrel_blackbox_test(ostrel_cli_tests
    cli_harness.cpp
    cli_render_test.cpp
    cli_info_test.cpp
    cli_curve_test.cpp
    cli_formats_test.cpp
    cli_validate_test.cpp)
target_link_libraries(ostrel_cli_tests PRIVATE nlohmann_json::nlohmann_json ${SNDFILE_LIBRARY} util)
target_include_directories(ostrel_cli_tests SYSTEM PRIVATE ${SNDFILE_INCLUDE_DIR})
target_compile_definitions(ostrel_cli_tests PRIVATE
    OSTREL_CLI_PATH="$<TARGET_FILE:ostrel_cli>"
    OSTREL_MODULE_FILE="$<TARGET_FILE:ostrel>"
    OSTREL_PORTABLE_MODULE_FILE="$<TARGET_FILE:ostrel_portable>"
    OSTREL_FIXTURE_DIR="${CMAKE_CURRENT_BINARY_DIR}/fixtures"
    OSTREL_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(ostrel_cli_tests ostrel_cli ${OSTREL_TEST_EFFECTS})
# The other formats' built plug-ins, for the tests that render through all.
target_compile_definitions(ostrel_cli_tests PRIVATE
    OSTREL_VST3_BUNDLE="${OSTREL_VST3_BUNDLE_DIR}"
    OSTREL_CLAP_FILE="$<TARGET_FILE:ostrel_clap>")
add_dependencies(ostrel_cli_tests ostrel_vst3 ostrel_clap)
if(TARGET ostrel_lv2)
    target_compile_definitions(ostrel_cli_tests PRIVATE OSTREL_LV2_BUNDLE="${OSTREL_LV2_BUNDLE_DIR}")
    add_dependencies(ostrel_cli_tests ostrel_lv2)
endif()

# The manual page host/cli/ostrel.1 documents every command and option that
# the built tool's own help lists; a page without one of them must fail.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(manpage_check ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/check-manpage.py
    $<TARGET_FILE:ostrel_cli> ${PROJECT_SOURCE_DIR}/host/cli/ostrel.1)
add_test(NAME ManualPage.CoversEveryCommandAndOption COMMAND ${manpage_check})
foreach(option IN ITEMS --block --json --timeout)
    string(REGEX REPLACE "^-+" "" name ${option})
    add_test(NAME ManualPage.CheckFailsWithout.${name} COMMAND ${manpage_check} --without ${option})
    set_tests_properties(ManualPage.CheckFailsWithout.${name} PROPERTIES
        PASS_REGULAR_EXPRESSION "FAIL [a-z]+ ${option}: no item in its section")
endforeach()
