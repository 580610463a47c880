# cmake -DBUILD_DIR=... -DPREFIX=... -DARCHITECTURE=x86_64-linux -P CheckVst3Install.cmake
#
# Installs the build's tools component into PREFIX and fails unless the VST 3
# bundle lands in PREFIX/lib/vst3/Ostrel.vst3 whole: the binary in its
# architecture's folder and moduleinfo.json, nothing else.
cmake_minimum_required(VERSION 3.25)

foreach(variable BUILD_DIR PREFIX ARCHITECTURE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckVst3Install.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component tools
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${output}")
endif()

set(bundle ${PREFIX}/lib/vst3/Ostrel.vst3)
file(GLOB_RECURSE installed RELATIVE ${bundle} ${bundle}/*)
list(SORT installed)
set(expected Contents/${ARCHITECTURE}/Ostrel.so Contents/Resources/moduleinfo.json)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "${bundle} holds [${installed}], expected [${expected}]")
endif()
message(STATUS "installed: ${installed}")
