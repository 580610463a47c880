# cmake -DARCHIVE=path.tar.gz|path.zip -DBUILD_DIR=build/<preset> -DWORK_DIR=...
#       -P CheckPackageRepeat.cmake
#
# Fails unless packing BUILD_DIR again with CPack, later and into WORK_DIR,
# gives ARCHIVE byte for byte: the release packages are reproducible. The
# second pack takes the SOURCE_DATE_EPOCH that scripts/package.sh used,
# which it leaves beside the packages.
cmake_minimum_required(VERSION 3.25)

foreach(variable ARCHIVE BUILD_DIR WORK_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckPackageRepeat.cmake needs -D${variable}=...")
    endif()
endforeach()
if(NOT EXISTS "${ARCHIVE}")
    message(FATAL_ERROR "no package ${ARCHIVE}; scripts/package.sh makes it")
endif()
get_filename_component(packages "${ARCHIVE}" DIRECTORY)
get_filename_component(file_name "${ARCHIVE}" NAME)
if(NOT EXISTS "${packages}/source-date-epoch")
    message(FATAL_ERROR "no ${packages}/source-date-epoch; scripts/package.sh writes it")
endif()
file(STRINGS "${packages}/source-date-epoch" epoch LIMIT_COUNT 1)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} ${CMAKE_CPACK_COMMAND} -B "${WORK_DIR}"
    WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack in ${BUILD_DIR} failed: ${status}\n${output}")
endif()
set(again "${WORK_DIR}/${file_name}")
if(NOT EXISTS "${again}")
    message(FATAL_ERROR "cpack made no ${file_name} in ${WORK_DIR}")
endif()
file(SHA256 "${ARCHIVE}" first)
file(SHA256 "${again}" second)
file(SIZE "${ARCHIVE}" first_size)
file(SIZE "${again}" second_size)
message(STATUS "${file_name}: ${first_size} bytes, ${first}")
message(STATUS "packed again: ${second_size} bytes, ${second}")
if(NOT first STREQUAL second)
    message(FATAL_ERROR "${file_name} differs when packed again (SOURCE_DATE_EPOCH=${epoch})")
endif()
