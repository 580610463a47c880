// The parameters' CLAP IDs: the model's indices, 0 to 5, fixed forever
// (hosts store automation against them).
#pragma once

#include <cstdint>

#include "clap/ClapInterface.h"
#include "effect/ParameterTable.h"

namespace ostrel {

// The index of the parameter with CLAP ID id, or -1 for an unknown ID.
constexpr int32_t parameterIndexOf(clap::clap_id id) {
    return id < static_cast<clap::clap_id>(kParameterCount) ? static_cast<int32_t>(id) : -1;
}

constexpr clap::clap_id parameterIdOf(int32_t index) { return static_cast<clap::clap_id>(index); }

}  // namespace ostrel
