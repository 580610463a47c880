# cmake -DBUILD_DIR=... -DPREFIX=... -DURI=... -P CheckLv2Install.cmake
#
# Installs the build's tools component into PREFIX and fails unless the LV2
# bundle lands in PREFIX/lib/lv2/ostrel.lv2 whole, and lv2info (where
# installed) finds the plug-in there with LV2_PATH naming that folder alone.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallCheck.cmake)

ostrel_install_check_arguments(CheckLv2Install.cmake BUILD_DIR PREFIX URI)
ostrel_install_tools(${BUILD_DIR} ${PREFIX})
set(bundle ${PREFIX}/lib/lv2/ostrel.lv2)
ostrel_expect_files(${bundle} manifest.ttl ostrel.ttl ostrel_lv2.so presets.ttl)

find_program(LV2INFO lv2info)
if(NOT LV2INFO)
    message("missing package: lilv-utils")
    return()
endif()
set(ENV{LV2_PATH} ${PREFIX}/lib/lv2)
execute_process(COMMAND ${LV2INFO} ${URI} OUTPUT_VARIABLE info ERROR_VARIABLE errors RESULT_VARIABLE status)
string(FIND "${info}" "Binary:            file://${bundle}/ostrel_lv2.so" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "lv2info ${URI} with LV2_PATH=${PREFIX}/lib/lv2 (status ${status}):\n${info}${errors}")
endif()
message(STATUS "${URI} installed in ${bundle}")
