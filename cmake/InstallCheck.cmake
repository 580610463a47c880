# Shared by the Check*Install.cmake scripts: install a build's tools
# component into a fresh prefix, and compare what a folder holds with what
# it should.

# ostrel_install_check_arguments(SCRIPT VARIABLE...): each -DVARIABLE given.
function(ostrel_install_check_arguments script)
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

# ostrel_expect_files(FOLDER EXPECTED...): every file below FOLDER, as paths
# relative to it, is exactly EXPECTED.
function(ostrel_expect_files folder)
    file(GLOB_RECURSE installed RELATIVE ${folder} ${folder}/*)
    list(SORT installed)
    set(expected ${ARGN})
    list(SORT expected)
    if(NOT installed STREQUAL expected)
        message(FATAL_ERROR "${folder} holds [${installed}], expected [${expected}]")
    endif()
endfunction()
