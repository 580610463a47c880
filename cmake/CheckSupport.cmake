# Shared by the cmake/Check*.cmake scripts: their arguments, a build's tools
# component installed into a fresh prefix, lists compared as sets, and
# lv2info asked where a bundle's binary is.

# ostrel_require_arguments(SCRIPT VARIABLE...): each -DVARIABLE given.
function(ostrel_require_arguments script)
    foreach(variable IN LISTS ARGN)
        if(NOT DEFINED ${variable})
            message(FATAL_ERROR "${script} needs -D${variable}=...")
        endif()
    endforeach()
endfunction()

# ostrel_install_tools(BUILD_DIR PREFIX): PREFIX emptied, then the install.
function(ostrel_install_tools build_dir prefix)
    file(REMOVE_RECURSE ${prefix})
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix} --component tools
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cmake --install failed: ${output}")
    endif()
endfunction()

# ostrel_expect_same_names(WHAT ACTUAL EXPECTED): the lists ACTUAL and
# EXPECTED hold the same names, in any order; WHAT names ACTUAL in the
# failure.
function(ostrel_expect_same_names what actual expected)
    list(SORT actual)
    list(SORT expected)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${what} [${actual}], expected [${expected}]")
    endif()
endfunction()

# ostrel_expect_files(FOLDER EXPECTED...): every file below FOLDER, as paths
# relative to it, is exactly EXPECTED.
function(ostrel_expect_files folder)
    file(GLOB_RECURSE installed RELATIVE ${folder} ${folder}/*)
    ostrel_expect_same_names("${folder} holds" "${installed}" "${ARGN}")
endfunction()

# ostrel_find_lv2info(OUT): lv2info's path in OUT, or, where lilv-utils is
# not installed, OUT false and the line that has CTest count the check as
# skipped.
function(ostrel_find_lv2info out)
    find_program(LV2INFO lv2info)
    if(NOT LV2INFO)
        message("missing package: lilv-utils")
    endif()
    set(${out} ${LV2INFO} PARENT_SCOPE)
endfunction()

# ostrel_expect_lv2_binary(LV2INFO URI BINARY WHERE): lv2info, in the
# environment as it stands, finds the plug-in URI with the file BINARY as
# its binary; WHERE says where it looked, in the failure.
function(ostrel_expect_lv2_binary lv2info uri binary where)
    execute_process(COMMAND ${lv2info} ${uri}
        OUTPUT_VARIABLE info ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(FIND "${info}" "Binary:            file://${binary}\n" at)
    if(NOT status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "lv2info ${uri} with ${where} (status ${status}):\n${info}${errors}")
    endif()
endfunction()
