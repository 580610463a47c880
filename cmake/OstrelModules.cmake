# How every plug-in module is built, whatever its format.

# The system libraries of a module, linked after the project's layers (the
# last of which, ostrel_base, brings them to every target marked
# OSTREL_PLUGIN_MODULE). Linux: libgcc.a holds only the compiler's arithmetic
# helpers, linked in privately; the C library and its maths are the only
# imports. Windows: the MinGW start-up code and its helpers statically,
# imports from KERNEL32 and msvcrt alone.
add_library(ostrel_module_system_libraries INTERFACE)
if(WIN32)
    target_link_libraries(ostrel_module_system_libraries INTERFACE
        -Wl,--start-group mingw32 gcc mingwex msvcrt kernel32 -Wl,--end-group)
else()
    target_link_libraries(ostrel_module_system_libraries INTERFACE m c gcc)
endif()

# The kernel choice, one object library per choice: effect/WidePathSelection.cpp,
# which picks the wide kernel a module, test program or fuzzer runs, built
# with the definition that forces one kernel or with none.
#   ostrel_kernel_shipped   the module as shipped: the processor decides
#   ostrel_kernel_portable  always the portable kernel (OSTREL_FORCE_PORTABLE)
#   ostrel_kernel_avx       the AVX kernel where the processor can run it,
#                           else the portable one (OSTREL_FORCE_AVX)
#   ostrel_kernel_avx512    the AVX-512 kernel likewise (OSTREL_FORCE_AVX512)
#   ostrel_kernel_neon      on AArch64 only, where every processor has NEON
#                           and the shipped choice is NEON: the same library
# The forced kernels are built on every target, as the tests' twins of every
# module are (OSTREL_TWIN_KERNELS); on AArch64 the AVX ones take NEON.
set(OSTREL_TWIN_KERNELS portable avx avx512)

# ostrel_add_kernel_choice(NAME [SOURCE file] [DEFINITIONS def...]): the
# object library NAME with the selection, or with SOURCE, a file that wraps
# it (the fuzzers' fuzz/WidePathSelectedOnce.cpp). Built as the module's own
# code is, and linked straight into its target.
function(ostrel_add_kernel_choice name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE" "DEFINITIONS")
    if(NOT arg_SOURCE)
        set(arg_SOURCE ${PROJECT_SOURCE_DIR}/effect/WidePathSelection.cpp)
    endif()
    add_library(${name} OBJECT ${arg_SOURCE})
    target_link_libraries(${name} PUBLIC ostrel_effect)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    ostrel_module_code(${name})
endfunction()

# ostrel_add_kernel_choices(PREFIX [SOURCE file]): PREFIX_shipped and
# PREFIX_<kernel> for every kernel of OSTREL_TWIN_KERNELS (and PREFIX_neon
# on AArch64).
function(ostrel_add_kernel_choices prefix)
    ostrel_add_kernel_choice(${prefix}_shipped ${ARGN})
    foreach(kernel IN LISTS OSTREL_TWIN_KERNELS)
        string(TOUPPER ${kernel} upper)
        ostrel_add_kernel_choice(${prefix}_${kernel} ${ARGN} DEFINITIONS OSTREL_FORCE_${upper})
    endforeach()
    if(OSTREL_TARGET_AARCH64)
        add_library(${prefix}_neon ALIAS ${prefix}_shipped)
    endif()
endfunction()

#
# ostrel_add_plugin_module(NAME
#     SOURCES file...        the format's entry and anything compiled per module
#     LIBRARIES target...    the adapter's layers
#     EXPORTS name...        the module's exports, exactly; NAME=TARGET exports
#                            TARGET a second time as NAME (Windows; elsewhere
#                            the source defines the alias)
#     [KERNEL kernel]        shipped (the default) or one of OSTREL_TWIN_KERNELS
#     [INCLUDES dir...]      system headers of the format (LV2's)
#     [SUFFIX .ext]          instead of the platform's module suffix
#     [OUTPUT_NAME name]     instead of NAME
#     [OUTPUT_DIRECTORY dir])
#
# The module carries no C++ runtime: it links no libstdc++, libsupc++ or
# libgcc_eh, and base/ModuleRuntime.cpp supplies the little the compiler asks
# for (allocation on malloc and free, __cxa_pure_virtual). It then needs only
# plain C functions, at the oldest symbol versions the C library has, and can
# never clash with a host's or another plug-in's runtime. Its exports are
# recorded on the target (OSTREL_EXPORTS, and OSTREL_EXPORT_ALIASES, how
# many of them are a second name) and the module in the global list
# OSTREL_PLUGIN_MODULES, for the symbol checks of tests/CMakeLists.txt.
function(ostrel_add_plugin_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "KERNEL;SUFFIX;OUTPUT_NAME;OUTPUT_DIRECTORY"
                          "SOURCES;LIBRARIES;EXPORTS;INCLUDES")
    if(NOT arg_KERNEL)
        set(arg_KERNEL shipped)
    endif()
    if(NOT arg_OUTPUT_NAME)
        set(arg_OUTPUT_NAME ${name})
    endif()
    add_library(${name} MODULE ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/base/ModuleRuntime.cpp)
    # The kernel choice after the layers: its own link to ostrel_effect
    # would otherwise put that archive first and lay the module out in
    # another order.
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} ostrel_kernel_${arg_KERNEL})
    if(arg_INCLUDES)
        target_include_directories(${name} SYSTEM PRIVATE ${arg_INCLUDES})
    endif()
    ostrel_module_code(${name})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${arg_OUTPUT_NAME})
    if(arg_SUFFIX)
        set_target_properties(${name} PROPERTIES SUFFIX ${arg_SUFFIX})
    endif()
    if(arg_OUTPUT_DIRECTORY)
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
    endif()

    set(exported "")
    set(aliases 0)
    set(map_lines "")
    set(def_lines "")
    foreach(export IN LISTS arg_EXPORTS)
        if(export MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*)$")
            list(APPEND exported ${CMAKE_MATCH_1})
            math(EXPR aliases "${aliases} + 1")
            string(APPEND def_lines "    ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2}\n")
            string(APPEND map_lines "    ${CMAKE_MATCH_1};\n")
        else()
            list(APPEND exported ${export})
            string(APPEND def_lines "    ${export}\n")
            string(APPEND map_lines "    ${export};\n")
        endif()
    endforeach()
    set_target_properties(${name} PROPERTIES OSTREL_EXPORTS "${exported}"
        OSTREL_EXPORT_ALIASES ${aliases} OSTREL_PLUGIN_MODULE ON)
    set_property(GLOBAL APPEND PROPERTY OSTREL_PLUGIN_MODULES ${name})

    set(link_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.link)
    if(WIN32)
        # Without the default libraries the DLL takes only the MinGW start-up
        # code and its helpers statically, and imports from KERNEL32 and
        # msvcrt alone.
        file(CONFIGURE OUTPUT ${link_dir}/${name}.def
             CONTENT "; The module's exports, and nothing else.\nEXPORTS\n${def_lines}")
        target_sources(${name} PRIVATE
            ${PROJECT_SOURCE_DIR}/base/LoadNotification.cpp
            ${link_dir}/${name}.def)
        target_link_options(${name} PRIVATE
            -nodefaultlibs -static-libgcc
            -Wl,--exclude-all-symbols
            -Wl,--no-undefined)

    else()
        # Only the exports are visible, nothing of the static libraries is,
        # and every symbol is bound at load.
        set(version_script ${link_dir}/${name}.map)
        file(CONFIGURE OUTPUT ${version_script}
             CONTENT "{\n  global:\n${map_lines}  local:\n    *;\n};\n")
        ostrel_module_runtime_options(runtime_options)
        target_link_options(${name} PRIVATE
            -nodefaultlibs
            ${runtime_options}
            -Wl,--version-script=${version_script}
            -Wl,--exclude-libs,ALL
            -Wl,-z,now)
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${version_script})
    endif()
endfunction()

# ostrel_add_kernel_twins(FORMAT SHIPPED): SHIPPED_<kernel>, a twin of the
# module SHIPPED for every kernel of OSTREL_TWIN_KERNELS, made by the
# format's ostrel_add_<FORMAT>_module with KERNEL <kernel>, which lays it
# out. The tests run every kernel the processor can run through them.
function(ostrel_add_kernel_twins format shipped)
    foreach(kernel IN LISTS OSTREL_TWIN_KERNELS)
        cmake_language(CALL ostrel_add_${format}_module ${shipped}_${kernel} KERNEL ${kernel})
    endforeach()
endfunction()

# ostrel_path_definition(OUT MACRO PATH): MACRO="PATH" for a program in the
# caller's binary folder; on Windows, where the programs run under Wine
# from that folder, the path relative to it. PATH may be a generator
# expression.
function(ostrel_path_definition out macro path)
    if(WIN32)
        set(path "$<PATH:RELATIVE_PATH,${path},${CMAKE_CURRENT_BINARY_DIR}>")
    endif()
    set(${out} "${macro}=\"${path}\"" PARENT_SCOPE)
endfunction()

# ostrel_kernel_paths(TARGET SHIPPED PREFIX SUFFIX [SHIPPED_ONLY]): TARGET
# compiled with the paths of the module SHIPPED and of its twins,
# PREFIXSUFFIX and PREFIX<KERNEL>_SUFFIX (OSTREL_CLAP_PATH,
# OSTREL_CLAP_PORTABLE_PATH...), and built after them. SHIPPED_ONLY: every
# name gives the shipped module (the benchmark's hosts).
function(ostrel_kernel_paths target shipped prefix suffix)
    cmake_parse_arguments(PARSE_ARGV 4 arg "SHIPPED_ONLY" "" "")
    ostrel_path_definition(definition ${prefix}${suffix} $<TARGET_FILE:${shipped}>)
    set(definitions ${definition})
    set(modules ${shipped})
    foreach(kernel IN LISTS OSTREL_TWIN_KERNELS)
        set(module ${shipped}_${kernel})
        if(arg_SHIPPED_ONLY)
            set(module ${shipped})
        endif()
        string(TOUPPER ${kernel} upper)
        ostrel_path_definition(definition ${prefix}${upper}_${suffix} $<TARGET_FILE:${module}>)
        list(APPEND definitions ${definition})
        list(APPEND modules ${module})
    endforeach()
    target_compile_definitions(${target} PRIVATE ${definitions})
    list(REMOVE_DUPLICATES modules)
    add_dependencies(${target} ${modules})
endfunction()
