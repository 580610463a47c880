// One program: six normalised parameter values in index order and a name.
#pragma once

#include <cstdint>

struct OstrelProgram {
    OstrelProgram();

    float gainIn;
    float shape1;
    float shape2;
    float shapeMix;
    float wet;
    float gainOut;
    char name[24];
};

// The bank's factory programs.
constexpr int32_t kFactoryProgramCount = 4;
// Overwrites record with the factory program index (0 to 3): values and name.
void loadFactoryProgram(int32_t index, OstrelProgram& record);
