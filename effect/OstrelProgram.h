// One program: six normalised parameter values in index order and a name.
#pragma once

#include <atomic>
#include <cstdint>

#include "effect/ParameterTable.h"

namespace ostrel {

struct OstrelProgram {
    OstrelProgram();

    // The audio thread writes a value back here on every parameter change
    // while another thread may load the program: each value is atomic.
    std::atomic<float> values[kParameterCount];
    // Read and written only by non-audio calls, under the effect's name lock.
    char name[24];
};

// The bank's factory programs.
constexpr int32_t kFactoryProgramCount = 4;
// Overwrites record with the factory program index (0 to 3): values and name.
void loadFactoryProgram(int32_t index, OstrelProgram& record);

}  // namespace ostrel
