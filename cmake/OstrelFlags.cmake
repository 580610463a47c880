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
# Without the stack protector and _FORTIFY_SOURCE too, whatever flags a
# distribution's build adds: they would make it import __stack_chk_fail
# (GLIBC_2.4) and the __*_chk functions (GLIBC_2.3.4), while a module imports
# only plain C functions at the C library's first symbol versions, so that it
# loads in any host on any 64-bit glibc. Every other hardening flag stays.
function(ostrel_module_code target)
    ostrel_warnings(${target})
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-stack-protector
                                             -U_FORTIFY_SOURCE)
    # Every function on a 64-byte boundary: each module links the same
    # kernels at other offsets, and a kernel's loops fetched across other
    # boundaries made one format's 64-frame call a tenth slower than
    # another's with the same instructions.
    target_compile_options(${target} PRIVATE -falign-functions=64)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
