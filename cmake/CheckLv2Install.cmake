# cmake -DBUILD_DIR=... -DPREFIX=... -DURI=... -P CheckLv2Install.cmake
#
# Installs the build's tools component into PREFIX and fails unless the LV2
# bundle lands in PREFIX/lib/lv2/ostrel.lv2 whole, and lv2info (where
# installed) finds the plug-in there with LV2_PATH naming that folder alone.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)

ostrel_require_arguments(CheckLv2Install.cmake BUILD_DIR PREFIX URI)
ostrel_install_tools(${BUILD_DIR} ${PREFIX})
set(bundle ${PREFIX}/lib/lv2/ostrel.lv2)
ostrel_expect_files(${bundle} manifest.ttl ostrel.ttl ostrel_lv2.so presets.ttl)

ostrel_find_lv2info(lv2info)
if(NOT lv2info)
    return()
endif()
set(ENV{LV2_PATH} ${PREFIX}/lib/lv2)
ostrel_expect_lv2_binary(${lv2info} ${URI} ${bundle}/ostrel_lv2.so "LV2_PATH=${PREFIX}/lib/lv2")
message(STATUS "${URI} installed in ${bundle}")
