# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSTAGE=... -DOUTPUT=setup.exe -DVERSION=...
#       -DSTRIP=... -DMAKENSIS=... [-DCOMPARE_WITH=other-setup.exe] -P MakeSetup.cmake
#
# The Windows installer from a Windows build (target ostrel_setup, which
# scripts/package.sh builds): the build's "installer" component is staged in
# STAGE, its modules stripped as the zip's are, and cmake/ostrel-setup.nsi
# makes OUTPUT of it. With COMPARE_WITH, fails unless OUTPUT has the bytes
# of that installer.
#
# The same commit gives the same installer bytes: the modules' headers and
# every staged file get the commit's time (SOURCE_DATE_EPOCH when set; NSIS
# stores the files' times and gives them to the installed files), and
# makensis adds no time of its own.
cmake_minimum_required(VERSION 3.25)

foreach(variable BUILD_DIR SOURCE_DIR STAGE OUTPUT VERSION STRIP MAKENSIS)
    if(NOT ${variable})
        message(FATAL_ERROR "MakeSetup.cmake needs -D${variable}=...")
    endif()
endforeach()

if(NOT EXISTS "${MAKENSIS}")
    message(FATAL_ERROR "makensis not found (Debian package nsis); reconfigure once it is installed")
endif()

file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component installer --prefix "${STAGE}"
    OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "staging the installer's files failed: ${status}")
endif()

# The commit's time, for the modules' headers and every file's time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        # Not a git checkout: the time of the sources' top file.
        file(TIMESTAMP "${SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
    endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

# A format that the build does not make leaves no empty folder behind.
file(GLOB folders LIST_DIRECTORIES true "${STAGE}/*")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE inside "${folder}/*")
    if(IS_DIRECTORY "${folder}" AND NOT inside)
        file(REMOVE_RECURSE "${folder}")
    endif()
endforeach()

# Stripped as CPack strips the zip's module (the strip tool without
# options, which writes SOURCE_DATE_EPOCH into the PE header), so that the
# installer and the zip ship the same bytes.
file(GLOB_RECURSE modules LIST_DIRECTORIES false "${STAGE}/*.dll" "${STAGE}/*.vst3" "${STAGE}/*.clap")
foreach(module IN LISTS modules)
    execute_process(COMMAND ${STRIP} "${module}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${STRIP} ${module} failed: ${status}")
    endif()
endforeach()

file(GLOB_RECURSE staged LIST_DIRECTORIES true "${STAGE}/*")
execute_process(COMMAND touch -h -d @${epoch} ${staged} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "setting the staged files' time failed: ${status}")
endif()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
execute_process(COMMAND ${MAKENSIS} -V2 -NOCD "-DVERSION=${VERSION}" "-DSTAGE=${STAGE}" "-DOUTFILE=${OUTPUT}"
        "${SOURCE_DIR}/cmake/ostrel-setup.nsi"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "makensis failed: ${status}")
endif()
file(GLOB components RELATIVE "${STAGE}" "${STAGE}/vst2" "${STAGE}/vst3" "${STAGE}/clap" "${STAGE}/lv2")
message(STATUS "${OUTPUT}: ${components}")

if(COMPARE_WITH)
    if(NOT EXISTS "${COMPARE_WITH}")
        message(FATAL_ERROR "no ${COMPARE_WITH}; scripts/package.sh makes it")
    endif()
    file(SHA256 "${OUTPUT}" made)
    file(SHA256 "${COMPARE_WITH}" packed)
    if(NOT made STREQUAL packed)
        message(FATAL_ERROR "${OUTPUT} (SHA-256 ${made}) differs from ${COMPARE_WITH} (SHA-256 ${packed})")
    endif()
    message(STATUS "the same bytes as ${COMPARE_WITH}: SHA-256 ${made}")
endif()
