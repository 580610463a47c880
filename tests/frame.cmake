# The plug-in frame and the effect's behaviour apart from audio: entry,
# descriptor, both dispatch tables, parameters and programs as a host meets
# them through the built module; the base classes' defaults, host services
# and number formats from inside, where a host cannot reach.
ostrel_blackbox_test(ostrel_frame_host_tests
    frame_entry_test.cpp
    frame_dispatch_test.cpp
    frame_parameters_test.cpp
    frame_programs_test.cpp)

ostrel_whitebox_test(ostrel_frame_base_tests
    frame_base_effect_test.cpp
    frame_host_services_test.cpp
    frame_text_test.cpp)
