# How the module is built, as a packager checks it: the layers of the source,
# and on Linux the symbols and libraries the shipped module needs.

add_test(NAME Layers.IncludesPointOneWay
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)

# A fixture with a wrong include must fail the check, or the check proves nothing.
add_test(NAME Layers.CheckFailsOnAWrongInclude
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/layers
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
set_tests_properties(Layers.CheckFailsOnAWrongInclude PROPERTIES
    PASS_REGULAR_EXPRESSION "frame/Wrong\\.h: #include \"effect/Ostrel\\.h\"")

ostrel_module_symbol_tests("VSTPluginMain;main" ostrel ostrel_portable)

if(NOT WIN32 AND NOT OSTREL_SANITIZE AND NOT OSTREL_SANITIZE_THREAD)
    set(oldest_glibc ${OSTREL_OLDEST_GLIBC})
    # The check must fail on a module that needs a newer symbol: a fixture
    # that calls a function first versioned later than the oldest glibc.
    add_library(test_module_new_symbol MODULE fixtures/NewSymbolModule.cpp)
    set_target_properties(test_module_new_symbol PROPERTIES PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
    foreach(fault IN ITEMS NewerSymbol CxxRuntime)
        add_test(NAME LinuxModule.CheckFailsOnA${fault}
            COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OSTREL_OBJDUMP}
                    -DMODULE=$<TARGET_FILE:test_module_new_symbol> -DMAX_GLIBC=${oldest_glibc}
                    -P ${PROJECT_SOURCE_DIR}/cmake/CheckLinuxModule.cmake)
    endforeach()
    set_tests_properties(LinuxModule.CheckFailsOnANewerSymbol PROPERTIES
        PASS_REGULAR_EXPRESSION "getrandom needs GLIBC_2\\.25, newer than GLIBC_${oldest_glibc}")
    set_tests_properties(LinuxModule.CheckFailsOnACxxRuntime PROPERTIES
        PASS_REGULAR_EXPRESSION "needs a C\\+\\+ runtime or libgcc version: (GLIBCXX|CXXABI)_")
endif()
