# Real-time safety: a test host that counts heap calls and locks, and the
# thread-safety tests (also run under ThreadSanitizer by scripts/test.d/20-tsan.sh).

# The counting replaces malloc and pthread_mutex_lock for the whole program,
# which the sanitizers' runtimes do too: not in a sanitizer build, and not on
# Windows, where a program cannot stand in for the C runtime's allocator.
if(NOT OSTREL_SANITIZE_THREAD AND NOT OSTREL_SANITIZE AND NOT WIN32)
    ostrel_blackbox_test(ostrel_realtime_tests ${PROJECT_SOURCE_DIR}/host/RealtimeCounting.cpp realtime_safety_test.cpp)
    ostrel_replaces_allocator(ostrel_realtime_tests)
endif()

ostrel_blackbox_test(ostrel_threads_tests threads_parameter_race_test.cpp threads_host_threads_test.cpp)
