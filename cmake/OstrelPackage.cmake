# Release packages, made by CPack from a release build (scripts/package.sh
# makes all three): the module, the README and the licence in one folder,
#   ostrel-<version>-linux-x86_64.tar.gz   from a Linux build,
#   ostrel-<version>-linux-aarch64.tar.gz  from the aarch64 cross build,
#   ostrel-<version>-windows-x64.zip       from the MinGW-w64 build.
install(TARGETS ostrel LIBRARY DESTINATION . COMPONENT package RUNTIME DESTINATION . COMPONENT package)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT package)
# On Linux the LV2 bundle sits beside the VST 2 module, ready to copy into
# ~/.lv2 or /usr/lib/lv2.
if(TARGET ostrel_lv2)
    install(TARGETS ostrel_lv2 LIBRARY DESTINATION ostrel.lv2 COMPONENT package)
    install(FILES ${OSTREL_LV2_BUNDLE_DATA} DESTINATION ostrel.lv2 COMPONENT package)
endif()
# Only the package component goes in: not the tools' installed layout.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};package;/")

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "ostrel-${PROJECT_VERSION}-windows-x64")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME "ostrel-${PROJECT_VERSION}-linux-aarch64")
else()
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME "ostrel-${PROJECT_VERSION}-linux-x86_64")
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
