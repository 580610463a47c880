# How the module is built, as a packager checks it: the layers of the source,
# and on Linux the symbols and libraries the shipped module needs.

add_test(NAME Layers.IncludesPointOneWay
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)

# A fixture with a wrong include for each rule must fail the check, or the
# check proves nothing: the fixture folder holds one file per rule.
set(layer_faults
    "FrameReachesTheEffect|frame/Wrong\\.h: #include \"effect/Ostrel\\.h\""
    "EffectReachesTheFrame|effect/Wrong\\.h: #include \"frame/BaseEffect\\.h\""
    "AdapterReachesAnotherAdapter|clap/Wrong\\.h: #include \"vst2/Ostrel\\.h\""
    "AdapterReachesTheVst2Frame|lv2/Wrong\\.h: #include \"frame/Descriptor\\.h\""
    "AdapterReachesAnotherFormatsDeclarations|vst3/Wrong\\.h: #include \"clapapi/ClapInterface\\.h\""
    "EffectReachesAFormatsDeclarations|effect/WrongDeclarations\\.h: #include \"vst3api/Vst3Types\\.h\""
    "DeclarationsReachTheEffect|vst3api/Wrong\\.h: #include \"effect/EffectModel\\.h\""
    "HostReachesAnAdapter|host/Wrong\\.h: #include \"vst3/Vst3Processor\\.h\""
    "WideUnitReachesABaselineHeader|effect/ShapingWideAvx\\.cpp: reaches \"effect/CoefficientSnapshot\\.h\"")
foreach(fault IN LISTS layer_faults)
    string(REPLACE "|" ";" fault "${fault}")
    list(GET fault 0 name)
    list(GET fault 1 expected)
    add_test(NAME Layers.CheckFailsOn.${name}
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/layers
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
    set_tests_properties(Layers.CheckFailsOn.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endforeach()
# The files that follow the rules are not reported.
add_test(NAME Layers.CheckPassesTheRightIncludes
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/layers
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
set_tests_properties(Layers.CheckPassesTheRightIncludes PROPERTIES
    PASS_REGULAR_EXPRESSION "includes that cross a layer" FAIL_REGULAR_EXPRESSION "Right\\.h")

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
