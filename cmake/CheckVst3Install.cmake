# cmake -DBUILD_DIR=... -DPREFIX=... -DARCHITECTURE=x86_64-linux -P CheckVst3Install.cmake
#
# Installs the build's tools component into PREFIX and fails unless the VST 3
# bundle lands in PREFIX/lib/vst3/Ostrel.vst3 whole: the binary in its
# architecture's folder and moduleinfo.json, nothing else.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)

ostrel_require_arguments(CheckVst3Install.cmake BUILD_DIR PREFIX ARCHITECTURE)
ostrel_install_tools(${BUILD_DIR} ${PREFIX})
set(bundle ${PREFIX}/lib/vst3/Ostrel.vst3)
ostrel_expect_files(${bundle} Contents/${ARCHITECTURE}/Ostrel.so Contents/Resources/moduleinfo.json)
message(STATUS "installed ${bundle}")
