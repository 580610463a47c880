# Programs the build runs on the build machine, to write files from the
# effect's own tables (the LV2 bundle's Turtle files, VST 3's
# moduleinfo.json). They are compiled with the build machine's compiler,
# also in a cross build, from one source file and the project's headers.

if(CMAKE_CROSSCOMPILING)
    find_program(OSTREL_BUILD_MACHINE_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
else()
    set(OSTREL_BUILD_MACHINE_CXX ${CMAKE_CXX_COMPILER})
endif()

# ostrel_add_build_tool(NAME SOURCE [HEADERS...]): the program NAME, built
# from SOURCE when it or one of HEADERS changes; NAME_PATH (in the caller's
# scope) is the program's path, to name in a custom command's COMMAND and
# DEPENDS.
function(ostrel_add_build_tool name source)
    set(folder ${PROJECT_BINARY_DIR}/build-tools)
    set(program ${folder}/${name})
    add_custom_command(OUTPUT ${program}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${OSTREL_BUILD_MACHINE_CXX} -std=c++17 -O1 -Wall -Wextra -Werror
                -I${PROJECT_SOURCE_DIR} ${source} -o ${program}
        DEPENDS ${source} ${ARGN}
        COMMENT "Building ${name} for the build machine"
        VERBATIM)
    set(${name}_PATH ${program} PARENT_SCOPE)
endfunction()
