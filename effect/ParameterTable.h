// The six parameters, described once: every query and every change walks
// this table, so a name, a label, a mapping and a display format can never
// disagree between the places that use them.
#pragma once

#include <cstdint>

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
    const char* name;
    const char* label;
    CoefficientMapping mapping;
    DisplayFormat display;
};

enum Parameter : int32_t { kGainIn, kShape1, kShape2, kShapeMix, kWet, kGainOut };

constexpr int32_t kParameterCount = 6;

constexpr ParameterDescription kParameterTable[kParameterCount] = {
    {"GainIn", "dB", CoefficientMapping::doubledGain, DisplayFormat::coefficientInDecibels},
    {"Shape1", "Shape1", CoefficientMapping::knee, DisplayFormat::value},
    {"Shape2", "Shape2", CoefficientMapping::scale, DisplayFormat::value},
    {"Shape1/2", "% Shape1", CoefficientMapping::crossfade, DisplayFormat::valueAsPercent},
    {"Wet", "%", CoefficientMapping::same, DisplayFormat::valueAsPercent},
    {"GainOut", "dB", CoefficientMapping::doubledGain, DisplayFormat::coefficientInDecibels},
};

constexpr bool isParameter(int32_t index) { return index >= 0 && index < kParameterCount; }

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
