// The six parameters, described once: every query and every change walks
// this table, so a name, a label, a mapping and a display format can never
// disagree between the places that use them.
#pragma once

#include <cstdint>

#include "effect/TextLimits.h"

namespace ostrel {

// How a normalised value (0 to 1 by the host's convention, never clamped)
// becomes the coefficient the shaping reads.
enum class CoefficientMapping : uint8_t {
    doubledGain,  // value * 2, in single precision
    knee,         // 0.5 - value * 0.4, in double precision
    scale,        // value * 0.5 + 1.0, in double precision
    crossfade,    // value * 0.8 + 0.1, in double precision
    same,         // the value itself
};

// How a parameter is shown to the host.
enum class DisplayFormat : uint8_t {
    coefficientInDecibels,  // the coefficient as a level in dB, "-oo" at zero
    value,                  // the normalised value as a number
    valueAsPercent,         // the normalised value times 100
};

struct ParameterDescription {
    // Stable from the first release on: hosts store it in their sessions.
    const char* symbol;
    // Shown to the user, at most kParameterTextLimit characters each.
    const char* name;
    const char* label;
    // The range every format but VST 2 declares and holds values to; VST 2
    // hosts keep to it by convention, and values outside are taken as sent.
    float minimum;
    float maximum;
    // Program 0's value, which a new instance starts with.
    float defaultValue;
    CoefficientMapping mapping;
    DisplayFormat display;
};

enum Parameter : int32_t { kGainIn, kShape1, kShape2, kShapeMix, kWet, kGainOut };

constexpr int32_t kParameterCount = 6;

constexpr ParameterDescription kParameterTable[kParameterCount] = {
    {"gain_in", "GainIn", "dB", 0.0f, 1.0f, 0.5f, CoefficientMapping::doubledGain,
     DisplayFormat::coefficientInDecibels},
    {"shape1", "Shape1", "Shape1", 0.0f, 1.0f, 0.0f, CoefficientMapping::knee,
     DisplayFormat::value},
    {"shape2", "Shape2", "Shape2", 0.0f, 1.0f, 0.0f, CoefficientMapping::scale,
     DisplayFormat::value},
    {"shape_mix", "Shape1/2", "% Shape1", 0.0f, 1.0f, 0.5f, CoefficientMapping::crossfade,
     DisplayFormat::valueAsPercent},
    {"wet", "Wet", "%", 0.0f, 1.0f, 0.5f, CoefficientMapping::same, DisplayFormat::valueAsPercent},
    {"gain_out", "GainOut", "dB", 0.0f, 1.0f, 0.5f, CoefficientMapping::doubledGain,
     DisplayFormat::coefficientInDecibels},
};

constexpr bool isParameter(int32_t index) { return index >= 0 && index < kParameterCount; }

// A value from a host whose format declares each parameter's range (every
// format but VST 2, whose hosts expect a value stored as sent), as the model
// takes it: held into the range, negative zero and minus infinity at the
// minimum, plus infinity at the maximum, so that what the host reads back,
// what a state saves and what the kernels use never leave it. A NaN is no
// value: false, and nothing to apply; false too for an index out of range.
constexpr bool valueInRange(int32_t index, double value, float& held) {
    if (!isParameter(index) || value != value) {
        return false;
    }
    const ParameterDescription& description = kParameterTable[index];
    if (!(value > description.minimum)) {
        held = description.minimum;
    } else if (value < description.maximum) {
        held = static_cast<float>(value);
    } else {
        held = description.maximum;
    }
    return true;
}

// The curve coefficients are mapped in double precision; the last bit of
// each depends on it.
constexpr float coefficientOf(CoefficientMapping mapping, float value) {
    switch (mapping) {
    case CoefficientMapping::doubledGain:
        return value * 2.0f;
    case CoefficientMapping::knee:
        return static_cast<float>(0.5 - static_cast<double>(value) * 0.4);
    case CoefficientMapping::scale:
        return static_cast<float>(static_cast<double>(value) * 0.5 + 1.0);
    case CoefficientMapping::crossfade:
        return static_cast<float>(static_cast<double>(value) * 0.8 + 0.1);
    case CoefficientMapping::same:
        break;
    }
    return value;
}

}  // namespace ostrel
