# Hardening: what the module does with bad input, lifetime and leaks.

# Every kind of bad input a host can send, through the descriptor.
ostrel_blackbox_test(ostrel_hardening_tests hardening_bad_input_test.cpp)

# Faults found by the fuzzer and the sanitizers, each with its input.
ostrel_blackbox_test(ostrel_hardening_regression_tests hardening_regression_test.cpp)
# Its own program: no module may stay loaded between its loads.
ostrel_blackbox_test(ostrel_hardening_unload_tests hardening_unload_test.cpp)

# Many instances, and creation and closing under the leak checkers.
ostrel_blackbox_test(ostrel_lifetime_tests lifetime_instances_test.cpp)

# Creation when memory runs out: the module's code and its entry, linked in
# with allocation functions that fail on demand.
if(NOT OSTREL_BLACKBOX_ONLY)
    ostrel_whitebox_test(ostrel_lifetime_oom_tests lifetime_oom_test.cpp
        ${PROJECT_SOURCE_DIR}/frame/Entry.cpp)
    target_link_libraries(ostrel_lifetime_oom_tests PRIVATE ostrel_kernel_shipped)
    target_compile_definitions(ostrel_lifetime_oom_tests PRIVATE OSTREL_ENTRY_IN_PROGRAM)
endif()

# Instances driven and closed, for Valgrind's memcheck.
ostrel_blackbox_test(ostrel_lifetime_memcheck_tests lifetime_memcheck_test.cpp)

# The valgrind preset (stage 60) runs these programs under memcheck, built
# without sanitizers: any invalid access, read of unwritten memory or
# definite or indirect leak fails.
option(OSTREL_VALGRIND_TESTS "Run the memcheck test programs under Valgrind" OFF)
if(OSTREL_VALGRIND_TESTS)
    find_program(OSTREL_VALGRIND valgrind REQUIRED)
    # Not the out-of-memory program: Valgrind puts its own allocation
    # functions in place of the ones that program brings.
    foreach(program IN ITEMS ostrel_lifetime_memcheck_tests ostrel_lifetime_tests
                             ostrel_hardening_tests ostrel_hardening_unload_tests)
        add_test(NAME valgrind.${program}
            COMMAND ${OSTREL_VALGRIND} --error-exitcode=1 --leak-check=full
                    --errors-for-leak-kinds=definite,indirect
                    --show-leak-kinds=definite,indirect --track-origins=yes
                    $<TARGET_FILE:${program}>)
        set_tests_properties(valgrind.${program} PROPERTIES LABELS valgrind)
    endforeach()
endif()
