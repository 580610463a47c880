# cmake -DBUILD_DIR=... -DWORK_DIR=... -DURI=... -P CheckLv2Package.cmake
#
# Packs the build as a release is packed (CPack), unpacks the package, copies
# its ostrel.lv2 into the .lv2 folder of a scratch home, and fails unless
# lv2info, with no LV2_PATH, finds the plug-in there as a user's host would.
cmake_minimum_required(VERSION 3.25)

foreach(variable BUILD_DIR WORK_DIR URI)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckLv2Package.cmake needs -D${variable}=...")
    endif()
endforeach()

find_program(LV2INFO lv2info)
if(NOT LV2INFO)
    message("missing package: lilv-utils")
    return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/packages ${WORK_DIR}/unpacked ${WORK_DIR}/home/.lv2)
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages
    WORKING_DIRECTORY ${BUILD_DIR} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
file(GLOB packages ${WORK_DIR}/packages/ostrel-*-linux-*.tar.gz)
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack (status ${status}) made [${packages}]:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${packages}
    WORKING_DIRECTORY ${WORK_DIR}/unpacked RESULT_VARIABLE status)
file(GLOB bundles ${WORK_DIR}/unpacked/ostrel-*/ostrel.lv2)
file(GLOB modules ${WORK_DIR}/unpacked/ostrel-*/ostrel.so)
if(NOT status EQUAL 0 OR NOT bundles OR NOT modules)
    message(FATAL_ERROR "${packages} holds no ostrel.lv2 beside ostrel.so")
endif()
file(COPY ${bundles} DESTINATION ${WORK_DIR}/home/.lv2)

set(ENV{HOME} ${WORK_DIR}/home)
unset(ENV{LV2_PATH})
execute_process(COMMAND ${LV2INFO} ${URI} OUTPUT_VARIABLE info ERROR_VARIABLE errors RESULT_VARIABLE status)
string(FIND "${info}" "Binary:            file://${WORK_DIR}/home/.lv2/ostrel.lv2/ostrel_lv2.so" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "lv2info ${URI} with HOME=${WORK_DIR}/home (status ${status}):\n${info}${errors}")
endif()
message(STATUS "${URI} loads from the package's bundle in ~/.lv2")
