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

# What the DLLs export and import is checked with every module's symbols
# (tests/CMakeLists.txt).
if(WIN32)
    # The release packages that scripts/package.sh makes into build/packages,
    # checked once they are there (test preset windows-packages, label
    # "package"; the windows preset leaves them out).
    set(packages ${PROJECT_SOURCE_DIR}/build/packages)
    # Every package holds the LV2 bundle beside the VST 2 module, with its
    # platform's binary.
    function(ostrel_lv2_package_entries binary out)
        set(${out} "ostrel.lv2/,ostrel.lv2/manifest.ttl,ostrel.lv2/ostrel.ttl,ostrel.lv2/${binary},ostrel.lv2/presets.ttl" PARENT_SCOPE)
    endfunction()
    ostrel_lv2_package_entries(ostrel_lv2.so lv2_bundle)
    ostrel_lv2_package_entries(ostrel_lv2.dll lv2_windows)
    # Every package holds the CLAP plug-in beside the VST 2 module.
    set(clap_file Ostrel.clap)
    # Every package holds the VST 3 bundle with its platform's binary.
    function(ostrel_vst3_package_entries architecture binary out)
        set(${out} "Ostrel.vst3/,Ostrel.vst3/Contents/,Ostrel.vst3/Contents/${architecture}/,Ostrel.vst3/Contents/${architecture}/${binary},Ostrel.vst3/Contents/Resources/,Ostrel.vst3/Contents/Resources/moduleinfo.json" PARENT_SCOPE)
    endfunction()
    ostrel_vst3_package_entries(x86_64-linux Ostrel.so vst3_linux)
    ostrel_vst3_package_entries(aarch64-linux Ostrel.so vst3_aarch64)
    ostrel_vst3_package_entries(x86_64-win Ostrel.vst3 vst3_windows)
    add_test(NAME Package.Linux
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-linux-x86_64.tar.gz -DMODULE=ostrel.so
            "-DEXTRA=${lv2_bundle},${clap_file},${vst3_linux}"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    add_test(NAME Package.Windows
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-windows-x64.zip -DMODULE=ostrel.dll
            "-DEXTRA=${lv2_windows},${clap_file},${vst3_windows}"
            -DOBJDUMP=${OSTREL_OBJDUMP} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    # The aarch64 package: the VST 2 module alone, its exports and symbol
    # versions checked as on the aarch64 build (objdump from the cross
    # binutils, which scripts/package.sh needs anyway).
    add_test(NAME Package.LinuxAarch64
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-linux-aarch64.tar.gz -DMODULE=ostrel.so
            "-DEXTRA=${lv2_bundle},${clap_file},${vst3_aarch64}"
            -DOBJDUMP=aarch64-linux-gnu-objdump -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-aarch64
            -DMODULE_CHECK=CheckLinuxModule.cmake -DMAX_GLIBC=2.17 "-DEXPORTS=VSTPluginMain\;main"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    # Packed again later, each gives the same bytes.
    foreach(package IN ITEMS "Linux;release;linux-x86_64.tar.gz" "LinuxAarch64;linux-arm64-release;linux-aarch64.tar.gz"
                             "Windows;windows-release;windows-x64.zip")
        list(GET package 0 name)
        list(GET package 1 preset)
        list(GET package 2 suffix)
        add_test(NAME Package.Repeat.${name}
            COMMAND ${CMAKE_COMMAND} -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-${suffix}
                -DBUILD_DIR=${PROJECT_SOURCE_DIR}/build/${preset} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-repeat-${name}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackageRepeat.cmake)
        set_tests_properties(Package.Repeat.${name} PROPERTIES LABELS package)
    endforeach()
    # The packed CLAP files, checked as the built ones are.
    add_test(NAME Package.LinuxClap
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-linux-x86_64.tar.gz -DMODULE=${clap_file}
            "-DEXTRA=${lv2_bundle},ostrel.so,${vst3_linux}"
            -DOBJDUMP=objdump -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-clap
            -DMODULE_CHECK=CheckLinuxModule.cmake -DMAX_GLIBC=2.2.5 -DEXPORTS=clap_entry
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    add_test(NAME Package.LinuxAarch64Clap
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-linux-aarch64.tar.gz -DMODULE=${clap_file}
            "-DEXTRA=${lv2_bundle},ostrel.so,${vst3_aarch64}"
            -DOBJDUMP=aarch64-linux-gnu-objdump -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-clap-aarch64
            -DMODULE_CHECK=CheckLinuxModule.cmake -DMAX_GLIBC=2.17 -DEXPORTS=clap_entry
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    add_test(NAME Package.WindowsClap
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-windows-x64.zip -DMODULE=${clap_file}
            "-DEXTRA=${lv2_windows},ostrel.dll,${vst3_windows}" -DEXPORTS=clap_entry
            -DOBJDUMP=${OSTREL_OBJDUMP} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-clap-windows
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    set_tests_properties(Package.Linux Package.LinuxAarch64 Package.Windows PROPERTIES LABELS package)
    set_tests_properties(Package.LinuxClap Package.LinuxAarch64Clap Package.WindowsClap
        PROPERTIES LABELS package)

    # The packed VST 3 binaries: exports and imports as on their builds.
    string(REPLACE "Ostrel.vst3/Contents/x86_64-win/Ostrel.vst3," "ostrel.dll,${clap_file}," vst3_windows_rest "${vst3_windows}")
    add_test(NAME Package.Windows.Vst3
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-windows-x64.zip
            -DMODULE=Ostrel.vst3/Contents/x86_64-win/Ostrel.vst3 "-DEXTRA=${lv2_windows},${vst3_windows_rest}"
            -DOBJDUMP=${OSTREL_OBJDUMP} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-vst3
            "-DEXPORTS=ExitDll\;GetPluginFactory\;InitDll"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    string(REPLACE "Ostrel.vst3/Contents/aarch64-linux/Ostrel.so," "ostrel.so,${clap_file}," vst3_aarch64_rest "${vst3_aarch64}")
    add_test(NAME Package.LinuxAarch64.Vst3
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-linux-aarch64.tar.gz
            -DMODULE=Ostrel.vst3/Contents/aarch64-linux/Ostrel.so "-DEXTRA=${lv2_bundle},${vst3_aarch64_rest}"
            -DOBJDUMP=aarch64-linux-gnu-objdump -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-aarch64-vst3
            -DMODULE_CHECK=CheckLinuxModule.cmake -DMAX_GLIBC=2.17
            "-DEXPORTS=GetPluginFactory\;ModuleEntry\;ModuleExit"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    set_tests_properties(Package.Windows.Vst3 Package.LinuxAarch64.Vst3 PROPERTIES LABELS package)

    # The packed LV2 binary of the Windows bundle: exports and imports as on
    # its build; the bundle's manifest names it.
    string(REPLACE "ostrel.lv2/ostrel_lv2.dll," "" lv2_windows_rest "${lv2_windows}")
    add_test(NAME Package.Windows.Lv2
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-windows-x64.zip
            -DMODULE=ostrel.lv2/ostrel_lv2.dll
            "-DEXTRA=${lv2_windows_rest},ostrel.dll,${clap_file},${vst3_windows}"
            -DOBJDUMP=${OSTREL_OBJDUMP} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-lv2
            -DEXPORTS=lv2_descriptor
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
    # lilv reads the Windows bundle as a Windows host would, its binary the
    # DLL beside the Turtle files (lilv needs not load it for that).
    add_test(NAME Package.Windows.Lv2Bundle
        COMMAND ${CMAKE_COMMAND}
            -DARCHIVE=${packages}/ostrel-${PROJECT_VERSION}-windows-x64.zip -DMODULE=ostrel.dll
            -DBINARY=ostrel_lv2.dll -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check-lv2-bundle
            -DURI=urn:tarnwick:ostrel
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLv2Package.cmake)
    set_tests_properties(Package.Windows.Lv2Bundle PROPERTIES SKIP_REGULAR_EXPRESSION "missing package")
    set_tests_properties(Package.Windows.Lv2 Package.Windows.Lv2Bundle PROPERTIES LABELS package)
endif()
