# The CLAP plug-in: Ostrel.clap and a twin on the portable kernel, loaded
# through clap_entry as a host does; the exports and imports of both; the
# installed and packed file; Qtractor's plug-in scanner on it.
if(NOT TARGET ostrel_clap)
    return()
endif()

# Twins forced to one kernel each, as the VST 2 module's: the processing
# tests run every kernel the processor can run.
ostrel_format_harness(clap OSTREL_CLAP_ PATH)
ostrel_kernel_paths(ostrel_clap_harness ostrel OSTREL_ MODULE_PATH)

ostrel_format_test(clap ostrel_clap_tests
    clap_entry_test.cpp
    clap_processing_test.cpp
    clap_state_test.cpp
    clap_text_test.cpp
    clap_presets_test.cpp
    clap_lifetime_test.cpp
    clap_hostile_test.cpp
    clap_conventions_test.cpp)

# The thread rules; also run under ThreadSanitizer (scripts/test.d/20-tsan.sh).
ostrel_format_test(clap ostrel_clap_threads_tests clap_threads_test.cpp)
find_package(Threads REQUIRED)
target_link_libraries(ostrel_clap_threads_tests PRIVATE Threads::Threads)

# What follows replaces the C library's allocator, runs programs that are
# not this project's, or needs the build machine: not for a sanitized build
# or a cross build.
if(WIN32 OR OSTREL_SANITIZE OR OSTREL_SANITIZE_THREAD)
    return()
endif()

# Heap calls and locks on the audio thread; creation when memory runs out.
# Each program replaces malloc for itself and the plug-in.
if(NOT OSTREL_BLACKBOX_ONLY OR NOT CMAKE_CROSSCOMPILING)
    ostrel_format_test(clap ostrel_clap_realtime_tests ${PROJECT_SOURCE_DIR}/host/RealtimeCounting.cpp clap_realtime_test.cpp)
    ostrel_format_test(clap ostrel_clap_oom_tests failing_allocation.cpp clap_oom_test.cpp)
    ostrel_replaces_allocator(ostrel_clap_realtime_tests ostrel_clap_oom_tests)
endif()

if(CMAKE_CROSSCOMPILING)
    return()
endif()

# cmake --install puts the file under lib/clap, where hosts look for it.
add_test(NAME ClapInstall.FileUnderLibClap
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/clap-install
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckClapInstall.cmake)

# Qtractor's plug-in scanner (Debian package qtractor) reads the file's
# entry, factory, ports and parameters as Qtractor does, in a process of
# its own, and prints one line per plug-in:
#   CLAP|name|audio ins:outs|MIDI ins:outs|params ins:outs|flags|path|index|id
add_test(NAME ClapScanner.QtractorListsOstrel
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/clap_qtractor_scan.sh $<TARGET_FILE:ostrel_clap>)
set_tests_properties(ClapScanner.QtractorListsOstrel PROPERTIES
    PASS_REGULAR_EXPRESSION "(^|\n)CLAP\\|Ostrel \\(Optimized\\)\\|2:2\\|0:0\\|7:0\\|[^|\n]*\\|[^|\n]*/Ostrel\\.clap\\|0\\|"
    SKIP_REGULAR_EXPRESSION "missing package: qtractor")
