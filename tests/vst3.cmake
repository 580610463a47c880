# The VST 3 bundle: its binary reached through GetPluginFactory as a host
# does, on the shipped bundle and a test bundle that always takes the
# portable kernel, and its processing on twins forced to every other kernel
# too; real-time counting and lifetimes; the bundle's files and its
# installed layout. The binaries' exports and imports are checked with every
# other module's (tests/CMakeLists.txt).

# The same adapter forced to one kernel each, in bundle folders of their
# own, as the VST 2 module's twins: the processing tests run every kernel the
# processor can run.
ostrel_format_harness(vst3 OSTREL_VST3_ BINARY_PATH)
# The plug-in's objects carry no type information (the module is built
# without RTTI), so UndefinedBehaviorSanitizer cannot check their dynamic
# type when a test calls them through their interfaces, nor can the module
# check the test's host objects: that one check is left out.
if(OSTREL_SANITIZE)
    target_compile_options(ostrel_vst3_harness PUBLIC -fno-sanitize=vptr)
endif()

ostrel_format_test(vst3 ostrel_vst3_tests vst3_blackbox_test.cpp vst3_hostile_test.cpp
    vst3_conventions_test.cpp)
ostrel_format_test(vst3 ostrel_vst3_lifetime_tests vst3_lifetime_test.cpp)

if(OSTREL_BLACKBOX_ONLY AND NOT CMAKE_CROSSCOMPILING)
    return()
endif()
if(WIN32 OR OSTREL_SANITIZE OR OSTREL_SANITIZE_THREAD)
    return()
endif()

# Heap calls and locks on the audio thread; the program replaces malloc for
# itself and the binary.
ostrel_format_test(vst3 ostrel_vst3_realtime_tests ${PROJECT_SOURCE_DIR}/host/RealtimeCounting.cpp vst3_realtime_test.cpp)
ostrel_replaces_allocator(ostrel_vst3_realtime_tests)

if(OSTREL_BLACKBOX_ONLY)
    return()
endif()

# cmake --install puts the bundle under lib/vst3.
add_test(NAME Vst3Install.BundleUnderLibVst3
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/vst3-install
            -DARCHITECTURE=${OSTREL_VST3_ARCHITECTURE}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckVst3Install.cmake)
