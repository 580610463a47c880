# Compiler and linker settings shared by every target of the project.

# Bit-exact audio on every target: no contraction of a multiply and an add
# into a fused one behind the code's back. Only the wide kernel fuses, and it
# does so explicitly.
add_compile_options(-ffp-contract=off)

# The thread-safety build (preset "tsan"): everything instrumented, for the
# tests only. ThreadSanitizer's runtime lives in the test program, so a
# module built this way leaves the sanitizer's symbols to the program.
option(OSTREL_SANITIZE_THREAD "Build for ThreadSanitizer (tests only, never shipped)" OFF)
if(OSTREL_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
endif()

include(OstrelSanitizers)

function(ostrel_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wconversion -Wsign-conversion -Wcast-align)
    if(OSTREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Code that goes into the module: hidden unless exported on purpose, and
# built without exceptions and RTTI, so the module needs no C++ runtime.
function(ostrel_module_code target)
    ostrel_warnings(${target})
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A loadable module from the effect's layers. Extra arguments are compile
# definitions for its own files (the entry and the choice of kernel).
#
# The module carries no C++ runtime: it links no libstdc++, libsupc++ or
# libgcc_eh, and base/ModuleRuntime.cpp supplies the little the compiler
# asks for (allocation on malloc and free, __cxa_pure_virtual). It then
# needs only plain C functions, at the oldest symbol versions the C library
# has, and can never clash with a host's or another plug-in's runtime.
function(ostrel_add_module name)
    add_library(${name} MODULE
        ${PROJECT_SOURCE_DIR}/frame/Entry.cpp
        ${PROJECT_SOURCE_DIR}/base/ModuleRuntime.cpp
        ${PROJECT_SOURCE_DIR}/effect/WidePathSelection.cpp)
    target_link_libraries(${name} PRIVATE ostrel_effect)
    target_compile_definitions(${name} PRIVATE ${ARGN})
    ostrel_module_code(${name})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    if(WIN32)
        # ostrel.def names the two exports. Without the default libraries
        # the DLL takes only the MinGW start-up code and its helpers
        # statically, and imports from KERNEL32 and msvcrt alone.
        target_sources(${name} PRIVATE
            ${PROJECT_SOURCE_DIR}/frame/LoadNotification.cpp
            ${PROJECT_SOURCE_DIR}/cmake/ostrel.def)
        target_link_options(${name} PRIVATE
            -nodefaultlibs -static-libgcc
            -Wl,--exclude-all-symbols
            -Wl,--no-undefined)
        target_link_libraries(${name} PRIVATE ostrel_frame -Wl,--start-group mingw32 gcc mingwex msvcrt kernel32
                                              -Wl,--end-group)
    else()
        target_link_libraries(${name} PRIVATE ostrel_frame)
        ostrel_linux_module_link_rules(${name} ${PROJECT_SOURCE_DIR}/cmake/ostrel.map)
    endif()
endfunction()

# How every Linux module is linked: no default libraries, only the names in
# version_script exported, nothing of the static libraries visible outside,
# every symbol bound at load.
function(ostrel_linux_module_link_rules name version_script)
    ostrel_module_runtime_options(runtime_options)
    target_link_options(${name} PRIVATE
        -nodefaultlibs
        ${runtime_options}
        -Wl,--version-script=${version_script}
        -Wl,--exclude-libs,ALL
        -Wl,-z,now)
    # libgcc.a holds only the compiler's arithmetic helpers, linked in
    # privately; the C library and its maths are the only imports.
    target_link_libraries(${name} PRIVATE m c gcc)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${version_script})
endfunction()

# The LV2 plug-in binary (Linux only): the LV2 adapter over the effect core,
# exporting lv2_descriptor alone, with the same runtime and link rules as
# the VST 2 module. Extra arguments are compile definitions for its own
# files (the choice of kernel). Needs OSTREL_LV2_INCLUDE_DIR (lv2-dev).
function(ostrel_add_lv2_module name)
    add_library(${name} MODULE
        ${PROJECT_SOURCE_DIR}/lv2/Lv2Effect.cpp
        ${PROJECT_SOURCE_DIR}/lv2/Lv2Entry.cpp
        ${PROJECT_SOURCE_DIR}/base/ModuleRuntime.cpp
        ${PROJECT_SOURCE_DIR}/effect/WidePathSelection.cpp)
    target_link_libraries(${name} PRIVATE ostrel_effect)
    target_include_directories(${name} SYSTEM PRIVATE ${OSTREL_LV2_INCLUDE_DIR})
    target_compile_definitions(${name} PRIVATE ${ARGN})
    ostrel_module_code(${name})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    ostrel_linux_module_link_rules(${name} ${PROJECT_SOURCE_DIR}/cmake/ostrel_lv2.map)
endfunction()
