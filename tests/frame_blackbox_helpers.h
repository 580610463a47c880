// What a host can see of an effect instance, read only through its
// descriptor: for checking that a request changed nothing, and text queries
// into guarded buffers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/EffectInstance.h"
#include "host/HostCallback.h"
#include "tests/frame_test_helpers.h"
#include "tests/reference/FloatBits.h"

namespace frame_test {

// The VST 2 interface this code speaks.
using namespace ostrel::frame;

// Sends a text opcode with a guarded buffer; the buffer shows what was written.
inline GuardedBuffer queryGuarded(const ostrel::host::EffectInstance& effect, int32_t opcode,
                                  int32_t index, intptr_t value = 0, intptr_t* answer = nullptr) {
    GuardedBuffer buffer;
    const intptr_t result = effect.dispatch(opcode, index, value, buffer.data(), 0.0f);
    if (answer != nullptr) {
        *answer = result;
    }
    return buffer;
}

// Everything about an instance that its host can observe, apart from audio.
struct ObservableState {
    intptr_t currentProgram = 0;
    std::array<uint32_t, 6> parameterBits{};
    std::array<std::string, 6> displays;
    std::array<std::string, 6> names;
    std::array<std::string, 6> labels;
    std::array<std::string, 4> programNames;
    std::string currentProgramName;
    std::array<unsigned char, 192> descriptorBytes{};

    bool operator==(const ObservableState& other) const {
        return currentProgram == other.currentProgram && parameterBits == other.parameterBits &&
               displays == other.displays && names == other.names && labels == other.labels &&
               programNames == other.programNames &&
               currentProgramName == other.currentProgramName &&
               descriptorBytes == other.descriptorBytes;
    }
    bool operator!=(const ObservableState& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const ObservableState& state) {
    out << "program " << state.currentProgram << " \"" << state.currentProgramName << "\";";
    for (size_t i = 0; i < 6; ++i) {
        out << " p" << i << "=0x" << std::hex << state.parameterBits[i] << std::dec << " \""
            << state.displays[i] << "\"";
    }
    out << "; programs";
    for (const std::string& name : state.programNames) {
        out << " \"" << name << "\"";
    }
    return out;
}

inline ObservableState observe(const ostrel::host::EffectInstance& effect) {
    ObservableState state;
    state.currentProgram = effect.dispatch(effGetProgram);
    for (int32_t i = 0; i < 6; ++i) {
        const auto slot = static_cast<size_t>(i);
        state.parameterBits[slot] = reference::bitsOf(effect.getParameter(i));
        state.displays[slot] = effect.parameterDisplay(i);
        state.names[slot] = effect.parameterName(i);
        state.labels[slot] = effect.parameterLabel(i);
    }
    for (int32_t i = 0; i < 4; ++i) {
        state.programNames[static_cast<size_t>(i)] = effect.programNameIndexed(i);
    }
    state.currentProgramName = effect.programName();
    std::memcpy(state.descriptorBytes.data(), effect.descriptor(), state.descriptorBytes.size());
    return state;
}

// The host callback's record starts empty and with its default answers.
class FrameHostTest : public ::testing::Test {
protected:
    void SetUp() override { ostrel::host::HostCallback::reset(ostrel::host::Recording::on); }
};

}  // namespace frame_test
