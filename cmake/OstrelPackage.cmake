# Release packages, made by CPack from a release build (scripts/package.sh
# makes all of them): the modules, a README and the licence in one folder,
#   ostrel-<version>-linux-x86_64.tar.gz   from a Linux build,
#   ostrel-<version>-linux-aarch64.tar.gz  from the aarch64 cross build,
#   ostrel-<version>-windows-x64.zip       from the MinGW-w64 build,
# and beside the zip the Windows installer (below).
#
# The "package" component is only ever installed by name (EXCLUDE_FROM_ALL):
# a plain `cmake --install` is the "tools" layout under the prefix alone.
#
# Each archive's README.md is for the archive's users: what it holds, where
# each format goes on its platform, the identity, how to remove it; made
# from cmake/archive-README.md.in, whose lines marked "linux|" or "windows|"
# are that platform's only.
set(OSTREL_VERSION ${PROJECT_VERSION})
# The archive's name is its folder's: CPack packs one folder of that name.
if(WIN32)
    set(archive_platform windows)
    set(OSTREL_ARCHIVE_FOLDER "ostrel-${PROJECT_VERSION}-windows-x64")
    set(CPACK_GENERATOR ZIP)
elseif(OSTREL_TARGET_AARCH64)
    set(archive_platform linux)
    set(OSTREL_ARCHIVE_FOLDER "ostrel-${PROJECT_VERSION}-linux-aarch64")
    set(OSTREL_PLATFORM "Linux on 64-bit ARM")
    set(OSTREL_UNAME aarch64)
    set(OSTREL_GLIBC 2.17)
    set(OSTREL_OTHER_ARCHIVE "ostrel-${PROJECT_VERSION}-linux-x86_64.tar.gz")
    set(OSTREL_OTHER_PLATFORM "Linux on x86-64")
    set(CPACK_GENERATOR TGZ)
else()
    set(archive_platform linux)
    set(OSTREL_ARCHIVE_FOLDER "ostrel-${PROJECT_VERSION}-linux-x86_64")
    set(OSTREL_PLATFORM "Linux on x86-64")
    set(OSTREL_UNAME x86_64)
    set(OSTREL_GLIBC 2.2.5)
    set(OSTREL_OTHER_ARCHIVE "ostrel-${PROJECT_VERSION}-linux-aarch64.tar.gz")
    set(OSTREL_OTHER_PLATFORM "Linux on 64-bit ARM")
    set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_FILE_NAME ${OSTREL_ARCHIVE_FOLDER})
file(READ ${PROJECT_SOURCE_DIR}/cmake/archive-README.md.in archive_readme)
foreach(platform IN ITEMS linux windows)
    if(platform STREQUAL archive_platform)
        string(REGEX REPLACE "(^|\n)${platform}\\|" "\\1" archive_readme "${archive_readme}")
    else()
        string(REGEX REPLACE "(^|\n)${platform}\\|[^\n]*\n" "\\1" archive_readme "${archive_readme}")
    endif()
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/archive/README.md CONTENT "${archive_readme}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/archive-README.md.in)

install(TARGETS ostrel LIBRARY DESTINATION . COMPONENT package EXCLUDE_FROM_ALL
        RUNTIME DESTINATION . COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/archive/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT package EXCLUDE_FROM_ALL)
# The Windows installer, ostrel-<version>-windows-x64-setup.exe (target
# ostrel_setup, made by scripts/package.sh with Debian's nsis): component
# "installer" stages each format in a folder of its own, and
# cmake/ostrel-setup.nsi takes each format it finds staged.
if(WIN32)
    install(TARGETS ostrel LIBRARY DESTINATION vst2 COMPONENT installer EXCLUDE_FROM_ALL)
    # The VST 3 bundle and the CLAP module join once the build makes them.
    install(DIRECTORY ${PROJECT_BINARY_DIR}/vst3/Ostrel.vst3 DESTINATION vst3 COMPONENT installer
            EXCLUDE_FROM_ALL OPTIONAL)
    install(FILES ${PROJECT_BINARY_DIR}/clap/Ostrel.clap DESTINATION clap COMPONENT installer
            EXCLUDE_FROM_ALL OPTIONAL)
    # The zip's README, for Windows users.
    install(FILES ${PROJECT_BINARY_DIR}/archive/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
            COMPONENT installer EXCLUDE_FROM_ALL)
    find_program(OSTREL_MAKENSIS makensis)
    set(OSTREL_SETUP ${PROJECT_BINARY_DIR}/ostrel-${PROJECT_VERSION}-windows-x64-setup.exe)
    add_custom_target(ostrel_setup
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSTAGE=${PROJECT_BINARY_DIR}/setup-stage -DOUTPUT=${OSTREL_SETUP} -DVERSION=${PROJECT_VERSION}
            -DSTRIP=${CMAKE_STRIP} -DMAKENSIS=${OSTREL_MAKENSIS}
            -P ${PROJECT_SOURCE_DIR}/cmake/MakeSetup.cmake
        DEPENDS ostrel
        COMMENT "Making the Windows installer"
        VERBATIM)
endif()

# The VST 3 bundle beside them on every platform, ready to copy into ~/.vst3,
# /usr/lib/vst3 or C:\Program Files\Common Files\VST3; the installer takes
# the build's bundle once it is made.
if(TARGET ostrel_vst3)
    install(TARGETS ostrel_vst3
        LIBRARY DESTINATION Ostrel.vst3/Contents/${OSTREL_VST3_ARCHITECTURE} COMPONENT package
        EXCLUDE_FROM_ALL)
    install(FILES ${OSTREL_VST3_MODULEINFO} DESTINATION Ostrel.vst3/Contents/Resources
        COMPONENT package EXCLUDE_FROM_ALL)
    if(TARGET ostrel_setup)
        add_dependencies(ostrel_setup ostrel_vst3)
    endif()
endif()

# The CLAP plug-in beside them, on every platform, ready to copy into ~/.clap,
# /usr/lib/clap or the Windows CLAP folder.
if(TARGET ostrel_clap)
    install(TARGETS ostrel_clap LIBRARY DESTINATION . COMPONENT package EXCLUDE_FROM_ALL
            RUNTIME DESTINATION . COMPONENT package EXCLUDE_FROM_ALL)
    # The installer takes the file from the build when it is there.
    if(TARGET ostrel_setup)
        add_dependencies(ostrel_setup ostrel_clap)
    endif()
endif()

# The LV2 bundle beside them, with its platform's binary and a manifest that
# names it, ready to copy into ~/.lv2, /usr/lib/lv2 or the Windows LV2 folder
# (%COMMONPROGRAMFILES%\LV2), where the installer puts it.
if(TARGET ostrel_lv2)
    install(TARGETS ostrel_lv2 LIBRARY DESTINATION ostrel.lv2 COMPONENT package EXCLUDE_FROM_ALL)
    install(FILES ${OSTREL_LV2_BUNDLE_DATA} DESTINATION ostrel.lv2 COMPONENT package EXCLUDE_FROM_ALL)
    if(TARGET ostrel_setup)
        install(TARGETS ostrel_lv2 LIBRARY DESTINATION lv2/ostrel.lv2 COMPONENT installer
                EXCLUDE_FROM_ALL)
        install(FILES ${OSTREL_LV2_BUNDLE_DATA} DESTINATION lv2/ostrel.lv2 COMPONENT installer
                EXCLUDE_FROM_ALL)
        add_dependencies(ostrel_setup ostrel_lv2)
    endif()
endif()

# Only the package component goes in: not the tools' installed layout.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};package;/")

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
