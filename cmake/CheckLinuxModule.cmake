# cmake -DOBJDUMP=objdump -DMODULE=path/ostrel.so -DMAX_GLIBC=2.2.5
#       [-DEXPORTS=VSTPluginMain;main] -P CheckLinuxModule.cmake
#
# Fails unless the module loads on the oldest C library of its platform:
# - every undefined symbol's version is GLIBC_x.y at most MAX_GLIBC, and no
#   symbol carries a C++ runtime or libgcc version (GLIBCXX, CXXABI, GCC);
# - it needs no library but libc, libm and the loader;
# - it defines exactly the names in EXPORTS (when given).
cmake_minimum_required(VERSION 3.25)

foreach(variable OBJDUMP MODULE MAX_GLIBC)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckLinuxModule.cmake needs -D${variable}=...")
    endif()
endforeach()

# dump(FLAG OUT): what objdump FLAG prints about the module.
function(dump flag out)
    execute_process(COMMAND ${OBJDUMP} ${flag} ${MODULE} OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} ${flag} ${MODULE} failed: ${status}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

dump(-T symbols)
string(REPLACE "\n" ";" lines "${symbols}")

set(problems "")
set(highest "")
set(defined "")
foreach(line IN LISTS lines)
    # An entry: address, flags, section, size, version, name.
    if(NOT line MATCHES "^[0-9a-f]+ ")
        continue()
    endif()
    # A local entry binds nothing outside the module: AArch64's linker puts
    # section symbols (.init, .data) in the table as such.
    if(line MATCHES "^[0-9a-f]+ l")
        continue()
    endif()
    string(REGEX MATCH "[ \t]([^ \t]+)$" name_match "${line}")
    set(name "${CMAKE_MATCH_1}")
    if(line MATCHES "(GLIBCXX|CXXABI|GCC)_[0-9.]+")
        list(APPEND problems "${name} needs a C++ runtime or libgcc version: ${CMAKE_MATCH_0}")
    endif()
    if(line MATCHES "GLIBC_([0-9.]+)")
        set(version "${CMAKE_MATCH_1}")
        if(version VERSION_GREATER MAX_GLIBC)
            list(APPEND problems "${name} needs GLIBC_${version}, newer than GLIBC_${MAX_GLIBC}")
        endif()
        if(highest STREQUAL "" OR version VERSION_GREATER highest)
            set(highest "${version}")
        endif()
    endif()
    if(NOT line MATCHES "\\*UND\\*")
        list(APPEND defined "${name}")
    endif()
endforeach()

dump(-p headers)
string(REGEX MATCHALL "NEEDED[ \t]+[^ \t\n]+" needed_lines "${headers}")
set(needed "")
foreach(entry IN LISTS needed_lines)
    string(REGEX REPLACE "NEEDED[ \t]+" "" library "${entry}")
    list(APPEND needed "${library}")
    if(NOT library MATCHES "^(libc\\.so\\.6|libm\\.so\\.6|ld-linux.*\\.so\\.[0-9]+)$")
        list(APPEND problems "needs ${library}")
    endif()
endforeach()

if(DEFINED EXPORTS)
    list(SORT defined)
    set(expected ${EXPORTS})
    list(SORT expected)
    if(NOT defined STREQUAL expected)
        list(APPEND problems "defines [${defined}], expected [${expected}]")
    endif()
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${MODULE}:\n  ${text}")
endif()
message(STATUS "${MODULE}: highest GLIBC_${highest}; needs ${needed}; defines ${defined}")
