# cmake -DARCHIVE=path.tar.gz|path.zip -DMODULE=ostrel.so [-DEXTRA=entry,...]
#       [-DOBJDUMP=... -DWORK_DIR=... [-DMODULE_CHECK=CheckLinuxModule.cmake ...]]
#       -P CheckPackage.cmake
#
# Fails unless the release package holds one folder named as the package
# itself with exactly LICENSE, README.md, the module and the EXTRA entries
# (paths inside that folder, such as the LV2 bundle's files). With OBJDUMP, the
# module is unpacked into WORK_DIR and checked as cmake/CheckWindowsModule.cmake
# checks a built DLL, or as MODULE_CHECK (a script beside this one, given its
# own variables) checks a built module: what is shipped is what was tested.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${ARCHIVE}")
    message(FATAL_ERROR "no package ${ARCHIVE}; scripts/package.sh makes it")
endif()
get_filename_component(file_name "${ARCHIVE}" NAME)
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" folder "${file_name}")

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ARCHIVE}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${ARCHIVE}: ${status}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "^$")
list(SORT entries)
set(expected "${folder}/LICENSE;${folder}/README.md;${folder}/${MODULE}")
string(REPLACE "," ";" extra "${EXTRA}")
foreach(entry IN LISTS extra)
    list(APPEND expected "${folder}/${entry}")
endforeach()
list(SORT expected)
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "package ${file_name} holds: ${entries}; expected: ${expected}")
endif()
message(STATUS "package ${file_name}: ${entries}")

if(OBJDUMP)
    file(REMOVE_RECURSE "${WORK_DIR}")
    file(MAKE_DIRECTORY "${WORK_DIR}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ARCHIVE}"
        WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot unpack ${ARCHIVE}: ${status}")
    endif()
    set(MODULE "${WORK_DIR}/${folder}/${MODULE}")
    if(NOT MODULE_CHECK)
        set(MODULE_CHECK CheckWindowsModule.cmake)
    endif()
    include(${CMAKE_CURRENT_LIST_DIR}/${MODULE_CHECK})
endif()
