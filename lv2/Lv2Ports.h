// The plug-in's identity and its ports, in the order ostrel.lv2/ostrel.ttl
// declares them: two audio inputs, two audio outputs, then one control input
// per parameter in parameter order.
#pragma once

#include <cstdint>

#include "effect/EffectIdentity.h"
#include "effect/ParameterTable.h"

namespace ostrel::lv2 {

constexpr const char* kLv2PluginUri = kIdentity.lv2Uri;

enum Lv2Port : uint32_t {
    kLv2Input0,
    kLv2Input1,
    kLv2Output0,
    kLv2Output1,
    kLv2FirstControl,  // parameter p is port kLv2FirstControl + p
};

constexpr uint32_t kLv2PortCount = kLv2FirstControl + static_cast<uint32_t>(kParameterCount);

}  // namespace ostrel::lv2
