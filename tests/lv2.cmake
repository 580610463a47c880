# The LV2 plug-in: its binary loaded through lv2_descriptor as a host does
# (under Wine too, against the DLL), the bundle through lilv, Debian's LV2
# tools on the bundle, and the binary's exports and symbol versions (on
# Windows its exports and imports). Debian packages: lv2-dev (headers and
# lv2_validate), sordi (the validator's checker), lilv-utils (lv2info,
# lv2apply), liblilv-dev, libsndfile1-dev.
if(NOT TARGET ostrel_lv2)
    # Counted as skipped, and named, rather than silently left out.
    add_test(NAME Lv2.Bundle COMMAND ${CMAKE_COMMAND} -E echo "missing package: lv2-dev")
    set_tests_properties(Lv2.Bundle PROPERTIES SKIP_REGULAR_EXPRESSION "missing package")
    return()
endif()

# The same adapter forced to one kernel each: every test runs the portable
# twin beside the shipped binary, and the processing tests run every kernel
# the processor can run.
ostrel_format_harness(lv2 OSTREL_LV2_ BINARY_PATH)
target_include_directories(ostrel_lv2_harness SYSTEM PUBLIC ${OSTREL_LV2_INCLUDE_DIR})
ostrel_path_definition(bundle_folder OSTREL_LV2_BUNDLE_FOLDER ${PROJECT_BINARY_DIR}/lv2)
target_compile_definitions(ostrel_lv2_harness PRIVATE ${bundle_folder})

ostrel_format_test(lv2 ostrel_lv2_tests lv2_blackbox_test.cpp lv2_hostile_test.cpp)

# A cross build (aarch64, Windows) runs the binary's own tests above under
# its emulator (qemu, Wine); what follows needs the build machine's lilv and LV2 tools.
if(OSTREL_BLACKBOX_ONLY)
    return()
endif()

# Through lilv, the library the hosts use.
find_path(OSTREL_LILV_INCLUDE_DIR lilv/lilv.h PATH_SUFFIXES lilv-0)
find_library(OSTREL_LILV_LIBRARY lilv-0)
if(OSTREL_LILV_INCLUDE_DIR AND OSTREL_LILV_LIBRARY)
    ostrel_format_test(lv2 ostrel_lv2_lilv_tests lv2_lilv_test.cpp)
    target_include_directories(ostrel_lv2_lilv_tests SYSTEM PRIVATE ${OSTREL_LILV_INCLUDE_DIR})
    target_link_libraries(ostrel_lv2_lilv_tests PRIVATE ${OSTREL_LILV_LIBRARY})
else()
    add_test(NAME Lv2World.Lilv COMMAND ${CMAKE_COMMAND} -E echo "missing package: liblilv-dev")
    set_tests_properties(Lv2World.Lilv PROPERTIES SKIP_REGULAR_EXPRESSION "missing package")
endif()

# What follows loads the binaries into programs that are not this project's
# (lv2apply) or replaces the C library's allocator; a sanitized binary can do
# neither, and its link leaves the sanitizer's symbols open.
if(OSTREL_SANITIZE OR OSTREL_SANITIZE_THREAD)
    return()
endif()

# Heap calls and locks while connecting and running; instantiation when
# memory runs out. Each program replaces malloc for itself and the binary.
ostrel_format_test(lv2 ostrel_lv2_realtime_tests ${PROJECT_SOURCE_DIR}/host/RealtimeCounting.cpp lv2_realtime_test.cpp)
ostrel_format_test(lv2 ostrel_lv2_oom_tests failing_allocation.cpp lv2_oom_test.cpp)
ostrel_replaces_allocator(ostrel_lv2_realtime_tests ostrel_lv2_oom_tests)

# lv2_validate on the bundle's Turtle files: no error, no warning. It must
# fail on a description with faults, or passing proves nothing.
set(lv2_validate_command sh ${CMAKE_CURRENT_SOURCE_DIR}/lv2_validate.sh)
add_test(NAME Lv2Validate.Bundle
    COMMAND ${lv2_validate_command}
            ${OSTREL_LV2_BUNDLE_DIR}/manifest.ttl ${OSTREL_LV2_BUNDLE_DIR}/ostrel.ttl
            ${OSTREL_LV2_BUNDLE_DIR}/presets.ttl)
set_tests_properties(Lv2Validate.Bundle PROPERTIES
    SKIP_RETURN_CODE 77
    PASS_REGULAR_EXPRESSION "Found 0 errors among"
    FAIL_REGULAR_EXPRESSION "error:|warning:|Warning")
add_test(NAME Lv2Validate.FailsOnAFaultyDescription
    COMMAND ${lv2_validate_command} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/lv2-broken/broken.ttl)
set_tests_properties(Lv2Validate.FailsOnAFaultyDescription PROPERTIES
    SKIP_RETURN_CODE 77
    PASS_REGULAR_EXPRESSION "lv2core#name on [^ ]+ has 0 < 1 values.*|does not match <http://lv2plug.in/ns/lv2core#Symbol>")

# lv2info and lv2apply on the bundle; the probe that shows lv2apply's
# partition lives in a bundle folder of its own.
set(probe_folder ${CMAKE_CURRENT_BINARY_DIR}/lv2-probe)
add_library(test_lv2_partition_probe MODULE fixtures/Lv2PartitionProbe.cpp)
target_include_directories(test_lv2_partition_probe SYSTEM PRIVATE ${OSTREL_LV2_INCLUDE_DIR})
set_target_properties(test_lv2_partition_probe PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${probe_folder}/probe.lv2)
ostrel_warnings(test_lv2_partition_probe)
configure_file(fixtures/lv2-probe/manifest.ttl ${probe_folder}/probe.lv2/manifest.ttl COPYONLY)

find_path(OSTREL_SNDFILE_INCLUDE_DIR sndfile.h)
find_library(OSTREL_SNDFILE_LIBRARY sndfile)
if(OSTREL_SNDFILE_INCLUDE_DIR AND OSTREL_SNDFILE_LIBRARY)
    ostrel_format_test(lv2 ostrel_lv2_tool_tests lv2_tools_test.cpp)
    add_dependencies(ostrel_lv2_tool_tests test_lv2_partition_probe)
    target_include_directories(ostrel_lv2_tool_tests SYSTEM PRIVATE ${OSTREL_SNDFILE_INCLUDE_DIR})
    target_link_libraries(ostrel_lv2_tool_tests PRIVATE ${OSTREL_SNDFILE_LIBRARY})
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/lv2-scratch)
    target_compile_definitions(ostrel_lv2_tool_tests PRIVATE
        OSTREL_LV2_PROBE_FOLDER="${probe_folder}"
        OSTREL_LV2_SCRATCH_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/lv2-scratch")
else()
    add_test(NAME Lv2Apply.Tools COMMAND ${CMAKE_COMMAND} -E echo "missing package: libsndfile1-dev")
    set_tests_properties(Lv2Apply.Tools PROPERTIES SKIP_REGULAR_EXPRESSION "missing package")
endif()

# lv2info finds the plug-in (each check skipped without lilv-utils): where
# cmake --install puts the bundle, under lib/lv2 (a fresh prefix), and where
# a user copies the release package's bundle, into ~/.lv2 of a scratch
# home, with no LV2_PATH.
foreach(check IN ITEMS "Lv2Install.BundleUnderLibLv2|CheckLv2Install|PREFIX|lv2-install"
                       "Lv2Package.BundleLoadsFromHomeLv2|CheckLv2Package|WORK_DIR|lv2-package")
    string(REPLACE "|" ";" check "${check}")
    list(GET check 0 name)
    list(GET check 1 script)
    list(GET check 2 variable)
    list(GET check 3 folder)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                -D${variable}=${CMAKE_CURRENT_BINARY_DIR}/${folder} -DURI=urn:tarnwick:ostrel
                -P ${PROJECT_SOURCE_DIR}/cmake/${script}.cmake)
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "missing package")
endforeach()
