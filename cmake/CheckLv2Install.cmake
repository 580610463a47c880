# cmake -DBUILD_DIR=... -DPREFIX=... -DURI=... -P CheckLv2Install.cmake
#
# Installs the build's tools component into PREFIX and fails unless the LV2
# bundle lands in PREFIX/lib/lv2/ostrel.lv2 whole, and lv2info (where
# installed) finds the plug-in there with LV2_PATH naming that folder alone.
cmake_minimum_required(VERSION 3.25)

foreach(variable BUILD_DIR PREFIX URI)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckLv2Install.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component tools
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${output}")
endif()

set(bundle ${PREFIX}/lib/lv2/ostrel.lv2)
file(GLOB installed RELATIVE ${bundle} ${bundle}/*)
list(SORT installed)
set(expected manifest.ttl ostrel.ttl ostrel_lv2.so presets.ttl)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "${bundle} holds [${installed}], expected [${expected}]")
endif()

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
