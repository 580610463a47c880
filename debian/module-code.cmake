# Included into the project by debian/rules (CMAKE_PROJECT_INCLUDE).
#
# dpkg-buildflags' hardening flags reach every target. Two of them would
# give the plug-in modules imports their rules forbid: the stack protector
# calls __stack_chk_fail (GLIBC_2.4) and _FORTIFY_SOURCE swaps memcpy and
# the like for their __*_chk forms (GLIBC_2.3.4), while a module imports
# only plain C functions at the C library's first symbol versions, so that
# it loads in any host on any 64-bit glibc. The module code is the code built
# without RTTI (ostrel_module_code); it is compiled without those two and
# keeps every other flag (stack clash protection, control-flow protection,
# RELRO and immediate binding). The tool keeps them all.
function(ostrel_debian_module_flags directory)
    get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(options AND "-fno-rtti" IN_LIST options)
            target_compile_options(${target} PRIVATE -fno-stack-protector -U_FORTIFY_SOURCE)
        endif()
    endforeach()
    get_directory_property(subdirectories DIRECTORY ${directory} SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        ostrel_debian_module_flags(${subdirectory})
    endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ostrel_debian_module_flags ${CMAKE_SOURCE_DIR})
