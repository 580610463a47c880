// Skips the running test, saying why, where this processor cannot run the
// kernel of the binary under test: binary is any record with a kernel name
// and an unavailable reason (null where the kernel runs here). Header only.
#pragma once

#include <gtest/gtest.h>

#define OSTREL_SKIP_UNAVAILABLE(binary)                                      \
    do {                                                                     \
        if ((binary).unavailable != nullptr) {                               \
            GTEST_SKIP() << (binary).kernel << ": " << (binary).unavailable; \
        }                                                                    \
    } while (false)
