// A format's test of the hostile values a host may send through its own
// way (events, queues, control ports): each value in one call of whole
// blocks and one shorter than a block, and what must come out. Each format
// delivers the value and checks what it reads back itself. Header only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/processing_harness.h"

namespace testing_support {

// The call a hostile value arrives in: silence on the left and a
// quarter-scale sine on the right; and the values the plug-in must hold
// after it, the first factory program's with the row's value held to the
// range (a NaN leaves the parameter as it was).
struct HostileValueCall {
    const processing::HostileValue& row;
    std::vector<float> silence;
    std::vector<float> quarter;
    reference::ParameterValues expected;

    size_t index() const { return static_cast<size_t>(row.index); }
    float expectedValue() const { return expected[index()]; }
};

// Runs check once for every hostile value and call length, under a trace
// that names both.
template <typename Check>
void forEveryHostileValueCall(Check check) {
    const reference::ParameterValues defaults = reference::factoryPrograms()[0].values;
    for (const processing::HostileValue& row : processing::hostileValues()) {
        for (int32_t frames : {64, 7}) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(frames) + " frames");
            HostileValueCall call{row, std::vector<float>(static_cast<size_t>(frames), 0.0f),
                                  processing::sine(frames, 0.25f), defaults};
            if (row.isNumber) {
                call.expected[call.index()] = row.held;
            }
            check(call);
        }
    }
}

// What the call gave, left from the silence and right from the sine: every
// sample within full scale, and bit for bit the reference's at the values
// the plug-in must hold.
inline void expectHeldValuesOutput(const HostileValueCall& call, const std::vector<float>& left,
                                   const std::vector<float>& right) {
    EXPECT_TRUE(processing::withinFullScale("silence", left));
    EXPECT_TRUE(processing::withinFullScale("sine", right));
    EXPECT_TRUE(processing::sameBits(
        "silence", call.silence, processing::referenceOutput(call.expected, call.silence), left));
    EXPECT_TRUE(processing::sameBits(
        "sine", call.quarter, processing::referenceOutput(call.expected, call.quarter), right));
}

}  // namespace testing_support
