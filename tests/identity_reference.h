// An independent reference for what the module reports and computes, written
// from the effect's documented steps: the mapping from parameter values to
// coefficients, the display texts, and the two processing paths. It shares no
// code with the module, so that a stored checksum of its answers pins the
// same behaviour on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace identity_reference {

struct Coefficients {
    float inputGainFactor;
    float curve1Knee;
    float curve2Scale;
    float curveCrossfade;
    float wet;
    float outputGainFactor;
};

// The six normalised parameter values, in index order.
struct ParameterValues {
    float values[6];
};

Coefficients coefficientsFor(const ParameterValues& parameters);

// The eight-character fixed-point text and the decibel text, limit 8.
std::string float2string(float value);
std::string dB2string(float value);
// The display text of parameter index at the given stored value.
std::string parameterDisplay(int index, float value);

// One sample through the wide path (blocks of eight) and the scalar path.
float shapeWide(const Coefficients& c, float x);
float shapeScalar(const Coefficients& c, float x);

// FNV-1a, 64 bits, over bytes: the checksum of a transcript or of samples.
class Checksum {
public:
    void addBytes(const void* data, size_t size);
    void addText(const std::string& text) { addBytes(text.data(), text.size()); }
    uint64_t value() const { return state_; }

private:
    uint64_t state_ = 0xcbf29ce484222325ull;
};

}  // namespace identity_reference
