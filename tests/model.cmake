# The effect model through its own interface, as every format's adapter
# sees it: the state blob, the call rule with time-stamped changes, the
# display texts and their way back. White-box: no host reaches the model but
# through a format, and each format's tests reach it through its module.
if(OSTREL_BLACKBOX_ONLY)
    return()
endif()

ostrel_whitebox_test(ostrel_model_tests
    model_changes_test.cpp
    model_state_test.cpp
    model_text_test.cpp)
target_link_libraries(ostrel_model_tests PRIVATE ostrel_kernel_shipped)
