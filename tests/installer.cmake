# The Windows installer that scripts/package.sh makes into build/packages,
# run silently under Wine in a scratch prefix of its own
# (build/windows/tests/installer-test/prefix), step by step in this order
# (test preset windows-packages, label "package"; tests/installer_test.py).
if(NOT WIN32)
    return()
endif()

# A running host's stand-in: it keeps a module loaded until its input ends.
add_executable(test_hold_module fixtures/HoldModule.cpp)
ostrel_warnings(test_hold_module)

# Run once every group has added its black-box programs.
function(ostrel_installer_tests)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    get_property(programs GLOBAL PROPERTY OSTREL_BLACKBOX_TESTS)
    set(packages ${PROJECT_SOURCE_DIR}/build/packages)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/installer-test)
    # What package.sh staged for the installer in the release build.
    set(stage ${PROJECT_SOURCE_DIR}/build/windows-release/setup-stage)
    set(common
        --work ${work}
        --setup ${packages}/ostrel-${PROJECT_VERSION}-windows-x64-setup.exe
        --zip ${packages}/ostrel-${PROJECT_VERSION}-windows-x64.zip
        --stage ${stage}
        --version ${PROJECT_VERSION})
    set(steps
        ScratchPrefix prefix
        SilentInstallPutsEveryFileInPlaceAndFillsTheUninstallKey install
        InstalledModulePassesTheBlackBoxPrograms blackbox
        SecondInstallOverTheFirst reinstall
        SilentUninstallLeavesNothingBehind uninstall
        ModuleInUseStopsSetupAndWaitsForARestartToGo busy
        InstallToOtherFoldersOverTheFirstAndUninstall folders
        FoldersThatAreNoFullPathsAreRefused refused)
    set(previous "")
    while(steps)
        list(POP_FRONT steps name step)
        set(extra "")
        if(step STREQUAL "blackbox")
            # The programs find the modules by these paths, relative to
            # their own folder (see tests/CMakeLists.txt).
            set(extra
                --module-from-programs $<PATH:RELATIVE_PATH,$<TARGET_FILE:ostrel>,${CMAKE_CURRENT_BINARY_DIR}>)
            foreach(forced IN ITEMS ostrel_portable ostrel_avx ostrel_avx512)
                list(APPEND extra --forced $<TARGET_FILE:${forced}> --forced-from-programs
                    $<PATH:RELATIVE_PATH,$<TARGET_FILE:${forced}>,${CMAKE_CURRENT_BINARY_DIR}>)
            endforeach()
            foreach(program IN LISTS programs)
                list(APPEND extra $<TARGET_FILE:${program}>)
            endforeach()
        endif()
        if(step STREQUAL "busy")
            set(extra --holder $<TARGET_FILE:test_hold_module>)
        endif()
        add_test(NAME Installer.${name}
            COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/installer_test.py ${step} ${common} ${extra})
        set_tests_properties(Installer.${name} PROPERTIES LABELS package RESOURCE_LOCK installer-prefix
            TIMEOUT 600)
        if(previous)
            set_tests_properties(Installer.${name} PROPERTIES DEPENDS Installer.${previous})
        endif()
        set(previous ${name})
    endwhile()

    # Packing the same build again gives the same bytes: NSIS adds no time
    # or other variable of its own, and the staging fixes the files' times.
    add_test(NAME Installer.PackingTheSameBuildAgainGivesTheSameBytes
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_SOURCE_DIR}/build/windows-release
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAGE=${work}/stage-again -DOUTPUT=${work}/setup-again.exe
            -DVERSION=${PROJECT_VERSION} -DSTRIP=${CMAKE_STRIP} -DMAKENSIS=${OSTREL_MAKENSIS}
            -DCOMPARE_WITH=${packages}/ostrel-${PROJECT_VERSION}-windows-x64-setup.exe
            -P ${PROJECT_SOURCE_DIR}/cmake/MakeSetup.cmake)
    set_tests_properties(Installer.PackingTheSameBuildAgainGivesTheSameBytes PROPERTIES LABELS package)
endfunction()
cmake_language(DEFER CALL ostrel_installer_tests)
