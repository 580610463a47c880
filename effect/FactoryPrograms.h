// The bank's four factory programs: the values in parameter order and the
// name of each. A constant table: nothing to construct at load or destroy at
// unload, and safe to read from any thread, the audio thread included.
#pragma once

#include <cstdint>

#include "effect/ParameterTable.h"

namespace ostrel {

struct FactoryProgram {
    const char* name;
    float values[kParameterCount];
};

constexpr int32_t kFactoryProgramCount = 4;

constexpr FactoryProgram kFactoryPrograms[kFactoryProgramCount] = {
    {"Subtle", {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f}},
    {"Max", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f}},
    {"Medium", {0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f}},
    // 0.1250125 is not exact in single precision; the nearest float is 0x3E000347.
    {"Default", {0.1250125f, 0.75f, 0.25f, 0.75f, 1.0f, 0.5f}},
};

constexpr bool isFactoryProgram(int32_t index) {
    return index >= 0 && index < kFactoryProgramCount;
}

// The factory program whose name is exactly name, or -1.
constexpr int32_t factoryProgramNamed(const char* name) {
    for (int32_t index = 0; name != nullptr && index < kFactoryProgramCount; ++index) {
        const char* a = kFactoryPrograms[index].name;
        const char* b = name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b) {
            return index;
        }
    }
    return -1;
}

// The parameter table's defaults are program 0's values.
constexpr bool defaultsAreProgramZero() {
    for (int32_t index = 0; index < kParameterCount; ++index) {
        if (kParameterTable[index].defaultValue != kFactoryPrograms[0].values[index]) {
            return false;
        }
    }
    return true;
}
static_assert(defaultsAreProgramZero(), "every parameter's default is program 0's value");

}  // namespace ostrel
