# cmake -DBUILD_DIR=... -DPREFIX=... -P CheckClapInstall.cmake
#
# Installs the build's tools component into PREFIX and fails unless the CLAP
# plug-in lands as PREFIX/lib/clap/Ostrel.clap, alone in that folder.
cmake_minimum_required(VERSION 3.25)

foreach(variable BUILD_DIR PREFIX)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckClapInstall.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component tools
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${output}")
endif()

set(folder ${PREFIX}/lib/clap)
file(GLOB_RECURSE installed RELATIVE ${folder} ${folder}/*)
if(NOT installed STREQUAL "Ostrel.clap")
    message(FATAL_ERROR "${folder} holds [${installed}], expected [Ostrel.clap]")
endif()
message(STATUS "installed ${folder}/Ostrel.clap")
