# Sanitized builds for testing (the asan and fuzz presets).
#
# OSTREL_SANITIZE holds the -fsanitize= list, e.g. "address,undefined"; empty
# for a normal build. Every target of the project, the module included, is
# then compiled and linked with it, and any report is fatal
# (-fno-sanitize-recover=all).
#
# A sanitized module is a test build, never one to ship: the sanitizer
# runtime must be the first library in the process, loaded by the test
# executable, which also brings the sanitizer's symbols. So the module
# drops -Wl,--no-undefined (clang leaves the sanitizer symbols of a shared
# library to the executable that loads it). Its allocation still goes
# through malloc and free, which the sanitizer watches. Tests that check
# how the shipped module is linked see OSTREL_SANITIZED defined and skip
# those checks.

set(OSTREL_SANITIZE "" CACHE STRING "Sanitizers for a test build, as for -fsanitize= (empty: none)")

if(OSTREL_SANITIZE)
    add_compile_options(-fsanitize=${OSTREL_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${OSTREL_SANITIZE})
    add_compile_definitions(OSTREL_SANITIZED=1)
endif()

# Fuzzers need every piece of code they reach compiled for coverage;
# libFuzzer's runtime and main come in only where a fuzzer is linked.
if(OSTREL_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Link options that make sure a module is complete in itself; none in a
# sanitized build (see above), ThreadSanitizer's included, whose runtime
# symbols the test program brings.
function(ostrel_module_runtime_options out)
    if(OSTREL_SANITIZE OR OSTREL_SANITIZE_THREAD)
        set(${out} "" PARENT_SCOPE)
    else()
        set(${out} -Wl,--no-undefined PARENT_SCOPE)
    endif()
endfunction()
