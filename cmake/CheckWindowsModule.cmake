# cmake -DOBJDUMP=... -DMODULE=path/ostrel.dll [-DEXPORTS=name;... -DALIASES=N]
#       -P CheckWindowsModule.cmake
#
# Fails unless the DLL exports exactly EXPORTS, N of them second names of
# another (at its address), and imports from system DLLs only (KERNEL32 and
# the C runtime): no MinGW runtime DLL may be needed to load it. Without
# EXPORTS: the VST 2 module's, VSTPluginMain and main at one address.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE}
    OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed: ${status}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

set(section "")
set(exports "")
set(addresses "")
set(imports "")
foreach(line IN LISTS lines)
    if(line MATCHES "^Export Address Table")
        set(section addresses)
    elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(section names)
    elseif(line MATCHES "^[^ \t]")
        set(section "")
    elseif(section STREQUAL "addresses" AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\] +([0-9a-fA-F]+) ")
        list(APPEND addresses ${CMAKE_MATCH_1})
    elseif(section STREQUAL "names" AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] ([^ \t]+)$")
        list(APPEND exports ${CMAKE_MATCH_1})
    endif()
    if(line MATCHES "^[ \t]+DLL Name: (.+)$")
        list(APPEND imports ${CMAKE_MATCH_1})
    endif()
endforeach()

message(STATUS "exports: ${exports}")
message(STATUS "export addresses: ${addresses}")
message(STATUS "imports: ${imports}")

if(NOT DEFINED EXPORTS)
    set(EXPORTS VSTPluginMain main)
    set(ALIASES 1)
elseif(NOT DEFINED ALIASES)
    set(ALIASES 0)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)
# A list given on the command line arrives with its separators escaped.
set(expected ${EXPORTS})
ostrel_expect_same_names("exports" "${exports}" "${expected}")
list(LENGTH exports export_count)
list(REMOVE_DUPLICATES addresses)
list(LENGTH addresses distinct_addresses)
math(EXPR expected_addresses "${export_count} - ${ALIASES}")
if(NOT distinct_addresses EQUAL expected_addresses)
    message(FATAL_ERROR "${export_count} exports, ${ALIASES} of them second names, stand at "
                        "${distinct_addresses} addresses, not ${expected_addresses}: ${addresses}")
endif()
if(NOT imports)
    message(FATAL_ERROR "no import table found")
endif()
foreach(import IN LISTS imports)
    string(TOLOWER "${import}" name)
    if(NOT name MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
        message(FATAL_ERROR "imports ${import}, which is not a system DLL")
    endif()
endforeach()
