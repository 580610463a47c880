# cmake -DBUILD_DIR=... -DPREFIX=... -P CheckClapInstall.cmake
#
# Installs the build's tools component into PREFIX and fails unless the CLAP
# plug-in lands as PREFIX/lib/clap/Ostrel.clap, alone in that folder.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)

ostrel_require_arguments(CheckClapInstall.cmake BUILD_DIR PREFIX)
ostrel_install_tools(${BUILD_DIR} ${PREFIX})
set(folder ${PREFIX}/lib/clap)
ostrel_expect_files(${folder} Ostrel.clap)
message(STATUS "installed ${folder}/Ostrel.clap")
