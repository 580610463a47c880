# The plug-in frame and the effect's behaviour apart from audio: entry,
# descriptor, both dispatch tables, parameters and programs as a host meets
# them, and the base classes' defaults, host services and number formats.
ostrel_blackbox_test(ostrel_frame_host_tests
    frame_entry_test.cpp
    frame_dispatch_test.cpp
    frame_parameters_test.cpp
    frame_programs_test.cpp)
