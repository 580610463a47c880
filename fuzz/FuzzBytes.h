// The CLAP and VST 3 fuzzers' reading of libFuzzer's bytes: integers
// front to back (past the end every read is 0), a host's values and input
// samples mostly of the kinds hosts send and sometimes of the kinds that
// break ranges, and what the plug-in makes of a host's value.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fuzzing {

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
    // Low byte first, each read in its own statement: the order of reads
    // is the same on every compiler.
    uint16_t u16() {
        const uint16_t low = u8();
        return static_cast<uint16_t>(low | u8() << 8);
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | static_cast<uint32_t>(u16()) << 16;
    }
    uint64_t u64() {
        const uint64_t low = u32();
        return low | static_cast<uint64_t>(u32()) << 32;
    }
    double anyDouble() {
        const uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    float anyFloat() {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    // A host's normalised value: mostly one of 160 steps through 0 to 1,
    // else a value at or past a range's edge, any float, or any double.
    double value() {
        const uint8_t kind = u8();
        if (kind < 160) {
            return static_cast<double>(kind) / 159.0;
        }
        if (kind < 224) {
            return kEdges[kind % kEdgeCount];
        }
        if (kind < 248) {
            return static_cast<double>(anyFloat());
        }
        return anyDouble();
    }

    // An input sample: mostly one of 200 steps through -2.5 to 2.5, else
    // any float bits (NaN, infinities, subnormals, huge values among them).
    float sample() {
        const uint8_t kind = u8();
        return kind < 200 ? (static_cast<float>(kind) - 100.0f) / 40.0f : anyFloat();
    }

private:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    static constexpr double kEdges[] = {
        kInfinity,
        -kInfinity,
        std::numeric_limits<double>::quiet_NaN(),
        -0.0,
        -1.0,
        2.0,
        1.0000001,
        -1e-300,
        std::numeric_limits<double>::denorm_min(),
        1e30,
        -1e30,
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        3.5e38,  // beyond the largest float
        0.9999999999999999,
        1e-45,
    };
    static constexpr size_t kEdgeCount = sizeof(kEdges) / sizeof(kEdges[0]);

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// What the plug-in makes of a host's value for one of its 0 to 1
// parameters: a NaN is passed over (false); everything else is held to 0
// to 1 (negative zero and below at +0, 1 and above at 1), else rounded to
// the model's float.
inline bool heldValue(double value, float& held) {
    if (std::isnan(value)) {
        return false;
    }
    held = value > 0.0 ? (value < 1.0 ? static_cast<float>(value) : 1.0f) : 0.0f;
    return true;
}

// Whether every sample of count is finite and at most full scale.
inline bool withinFullScale(const float* samples, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        if (!(std::fabs(samples[index]) <= 1.0f)) {
            return false;
        }
    }
    return true;
}

inline bool allFinite(const float* samples, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        if (!std::isfinite(samples[index])) {
            return false;
        }
    }
    return true;
}

// Gives libFuzzer -max_len=limit unless its arguments name a length: the
// fuzzers decode at most a few hundred bytes per step, and longer inputs
// would only slow every run, the stage's and a long one's alike. Called
// from LLVMFuzzerInitialize, which may hand libFuzzer other arguments.
inline void limitInputLength(int* argc, char*** argv, const char* option) {
    static char* arguments[256];
    for (int index = 1; index < *argc; ++index) {
        if (std::strncmp((*argv)[index], "-max_len=", 9) == 0) {
            return;
        }
    }
    if (*argc + 2 > 256) {
        return;
    }
    for (int index = 0; index < *argc; ++index) {
        arguments[index] = (*argv)[index];
    }
    arguments[*argc] = const_cast<char*>(option);
    arguments[*argc + 1] = nullptr;
    *argv = arguments;
    ++*argc;
}

}  // namespace fuzzing
