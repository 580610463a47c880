// The parameters' CLAP IDs: the model's indices, 0 to 5, and the bypass,
// 6, fixed forever (hosts store automation against them).
#pragma once

#include <cstdint>

#include "clapapi/ClapInterface.h"
#include "effect/ParameterTable.h"

namespace ostrel::clap {

// The index of the parameter with CLAP ID id, or -1 for an unknown ID.
constexpr int32_t parameterIndexOf(clap_id id) {
    return id < static_cast<clap_id>(kParameterCount) ? static_cast<int32_t>(id) : -1;
}

constexpr clap_id parameterIdOf(int32_t index) { return static_cast<clap_id>(index); }

constexpr clap_id kBypassId = static_cast<clap_id>(kParameterCount);
constexpr uint32_t kClapParameterCount = static_cast<uint32_t>(kParameterCount) + 1;

// The bypass switch's state for a host's value: stepped, so the value is
// held to 0 to 1 and truncated, on only at 1. False for a NaN, which is no
// value.
constexpr bool bypassStateOf(double value, bool& on) {
    if (value != value) {
        return false;
    }
    on = value >= 1.0;
    return true;
}

}  // namespace ostrel::clap
