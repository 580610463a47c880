# Compiler and linker settings shared by every target of the project.

# Bit-exact audio on every target: no contraction of a multiply and an add
# into a fused one behind the code's back. Only the wide kernel fuses, and it
# does so explicitly.
add_compile_options(-ffp-contract=off)

# The thread-safety build (preset "tsan"): everything instrumented, for the
# tests only. ThreadSanitizer's runtime lives in the test program and must
# see the module's C++ runtime calls, so a module built this way links its
# runtime dynamically and leaves the sanitizer's symbols to the program.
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

# Code that goes into the module: hidden unless exported on purpose.
function(ostrel_module_code target)
    ostrel_warnings(${target})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A loadable module from the core library. Extra arguments are compile
# definitions for its own two files (the entry and the choice of kernel).
function(ostrel_add_module name)
    add_library(${name} MODULE
        ${PROJECT_SOURCE_DIR}/frame/Entry.cpp
        ${PROJECT_SOURCE_DIR}/effect/WidePathSelection.cpp)
    target_link_libraries(${name} PRIVATE ostrel_core)
    target_compile_definitions(${name} PRIVATE ${ARGN})
    ostrel_module_code(${name})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    # The C++ runtime goes inside the module and stays private to it, so a
    # host with another runtime, or another plug-in with this one, never
    # clashes with it. A sanitized test build leaves the runtime out.
    if(WIN32)
        # ostrel.def names the two exports; -static also takes winpthread
        # in, so the DLL imports from system DLLs only.
        target_sources(${name} PRIVATE
            ${PROJECT_SOURCE_DIR}/frame/LoadNotification.cpp
            ${PROJECT_SOURCE_DIR}/cmake/ostrel.def)
        target_compile_definitions(${name} PRIVATE OSTREL_PRIVATE_CXX_RUNTIME)
        target_link_options(${name} PRIVATE
            -static -static-libstdc++ -static-libgcc
            -Wl,--exclude-all-symbols
            -Wl,--no-undefined)
    else()
        ostrel_module_runtime_options(runtime_options)
        if(runtime_options)
            target_compile_definitions(${name} PRIVATE OSTREL_PRIVATE_CXX_RUNTIME)
        endif()
        target_link_options(${name} PRIVATE
            ${runtime_options}
            -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/ostrel.map
            -Wl,--exclude-libs,ALL
            -Wl,-z,now)
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ostrel.map)
    endif()
endfunction()
