# cmake -DBUILD_DIR=...|-DARCHIVE=... -DWORK_DIR=... -DURI=...
#       [-DMODULE=ostrel.dll -DBINARY=ostrel_lv2.dll] -P CheckLv2Package.cmake
#
# Packs the build as a release is packed (CPack), or takes the package
# ARCHIVE, unpacks it, copies its ostrel.lv2 into the .lv2 folder of a
# scratch home, and fails unless lv2info, with no LV2_PATH, finds the plug-in
# there as a user's host would, with the bundle's binary BINARY (default
# ostrel_lv2.so) as its binary. lilv reads a bundle's description without
# loading its binary, so the Windows package's bundle is checked here too.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)

ostrel_require_arguments(CheckLv2Package.cmake WORK_DIR URI)
if(NOT DEFINED BUILD_DIR AND NOT DEFINED ARCHIVE)
    message(FATAL_ERROR "CheckLv2Package.cmake needs -DBUILD_DIR=... or -DARCHIVE=...")
endif()
if(NOT DEFINED MODULE)
    set(MODULE ostrel.so)
endif()
if(NOT DEFINED BINARY)
    set(BINARY ostrel_lv2.so)
endif()

ostrel_find_lv2info(lv2info)
if(NOT lv2info)
    return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/packages ${WORK_DIR}/unpacked ${WORK_DIR}/home/.lv2)
if(DEFINED ARCHIVE)
    if(NOT EXISTS ${ARCHIVE})
        message(FATAL_ERROR "no package ${ARCHIVE}; scripts/package.sh makes it")
    endif()
    set(packages ${ARCHIVE})
else()
    execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages
        WORKING_DIRECTORY ${BUILD_DIR} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    file(GLOB packages ${WORK_DIR}/packages/ostrel-*-linux-*.tar.gz)
    list(LENGTH packages count)
    if(NOT status EQUAL 0 OR NOT count EQUAL 1)
        message(FATAL_ERROR "cpack (status ${status}) made [${packages}]:\n${output}")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${packages}
    WORKING_DIRECTORY ${WORK_DIR}/unpacked RESULT_VARIABLE status)
file(GLOB bundles ${WORK_DIR}/unpacked/ostrel-*/ostrel.lv2)
file(GLOB modules ${WORK_DIR}/unpacked/ostrel-*/${MODULE})
if(NOT status EQUAL 0 OR NOT bundles OR NOT modules)
    message(FATAL_ERROR "${packages} holds no ostrel.lv2 beside ${MODULE}")
endif()
file(COPY ${bundles} DESTINATION ${WORK_DIR}/home/.lv2)

set(ENV{HOME} ${WORK_DIR}/home)
unset(ENV{LV2_PATH})
ostrel_expect_lv2_binary(${lv2info} ${URI} ${WORK_DIR}/home/.lv2/ostrel.lv2/${BINARY}
    "HOME=${WORK_DIR}/home")
message(STATUS "${URI} found in the package's bundle in ~/.lv2, binary ${BINARY}")
