// One program: six normalised parameter values in index order and a name.
#pragma once

#include <atomic>

#include "effect/ParameterTable.h"
#include "effect/TextLimits.h"

namespace ostrel {

struct OstrelProgram {
    // Every value 0.5, named "Init".
    OstrelProgram();

    // The audio thread writes a value back here on every parameter change
    // while another thread may load the program: each value is atomic.
    std::atomic<float> values[kParameterCount];
    // Read and written only by non-audio calls, under the bank's name lock.
    char name[kProgramNameLimit + 1];
};

}  // namespace ostrel
