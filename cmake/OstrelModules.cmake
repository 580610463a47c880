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
#
# ostrel_add_plugin_module(NAME
#     SOURCES file...        the format's entry and anything compiled per module
#     LIBRARIES target...    the adapter's layers
#     EXPORTS name...        the module's exports, exactly; NAME=TARGET exports
#                            TARGET a second time as NAME (Windows; elsewhere
#                            the source defines the alias)
#     [DEFINITIONS def...]   for the module's own files (the choice of kernel)
#     [INCLUDES dir...]      system headers of the format (LV2's)
#     [SUFFIX .ext]          instead of the platform's module suffix
#     [OUTPUT_DIRECTORY dir])
#
# The module carries no C++ runtime: it links no libstdc++, libsupc++ or
# libgcc_eh, and base/ModuleRuntime.cpp supplies the little the compiler asks
# for (allocation on malloc and free, __cxa_pure_virtual). It then needs only
# plain C functions, at the oldest symbol versions the C library has, and can
# never clash with a host's or another plug-in's runtime. Its exports are
# recorded on the target (OSTREL_EXPORTS) and the module in the global list
# OSTREL_PLUGIN_MODULES, for the symbol checks of tests/module.cmake.
function(ostrel_add_plugin_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUFFIX;OUTPUT_DIRECTORY"
                          "SOURCES;LIBRARIES;EXPORTS;DEFINITIONS;INCLUDES")
    add_library(${name} MODULE
        ${arg_SOURCES}
        ${PROJECT_SOURCE_DIR}/base/ModuleRuntime.cpp
        ${PROJECT_SOURCE_DIR}/effect/WidePathSelection.cpp)
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    if(arg_INCLUDES)
        target_include_directories(${name} SYSTEM PRIVATE ${arg_INCLUDES})
    endif()
    ostrel_module_code(${name})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    if(arg_SUFFIX)
        set_target_properties(${name} PROPERTIES SUFFIX ${arg_SUFFIX})
    endif()
    if(arg_OUTPUT_DIRECTORY)
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
    endif()

    set(exported "")
    set(map_lines "")
    set(def_lines "")
    foreach(export IN LISTS arg_EXPORTS)
        if(export MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*)$")
            list(APPEND exported ${CMAKE_MATCH_1})
            string(APPEND def_lines "    ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2}\n")
            string(APPEND map_lines "    ${CMAKE_MATCH_1};\n")
        else()
            list(APPEND exported ${export})
            string(APPEND def_lines "    ${export}\n")
            string(APPEND map_lines "    ${export};\n")
        endif()
    endforeach()
    set_target_properties(${name} PROPERTIES OSTREL_EXPORTS "${exported}" OSTREL_PLUGIN_MODULE ON)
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

# The VST 2 module: the frame's entry over the VST 2 effect, exported as
# VSTPluginMain and main. Extra arguments are compile definitions.
function(ostrel_add_module name)
    ostrel_add_plugin_module(${name}
        SOURCES ${PROJECT_SOURCE_DIR}/frame/Entry.cpp
        LIBRARIES ostrel_vst2
        EXPORTS VSTPluginMain main=VSTPluginMain
        DEFINITIONS ${ARGN})
endfunction()

# The LV2 plug-in binary, exporting lv2_descriptor alone. Extra
# arguments are compile definitions. Needs OSTREL_LV2_INCLUDE_DIR (lv2-dev).
function(ostrel_add_lv2_module name)
    ostrel_add_plugin_module(${name}
        SOURCES ${PROJECT_SOURCE_DIR}/lv2/Lv2Effect.cpp ${PROJECT_SOURCE_DIR}/lv2/Lv2Entry.cpp
        LIBRARIES ostrel_effect
        EXPORTS lv2_descriptor
        INCLUDES ${OSTREL_LV2_INCLUDE_DIR}
        DEFINITIONS ${ARGN})
endfunction()
