// One effect instance as a host holds it: the descriptor and typed calls
// through its function pointers. The instance is closed with effClose when
// this object goes away, unless it was closed before.
#pragma once

#include <cstdint>
#include <string>

#include "frame/Descriptor.h"
#include "frame/Opcodes.h"

namespace ostrel::host {

class EffectInstance {
public:
    explicit EffectInstance(frame::AEffect* effect) : effect_(effect) {}
    ~EffectInstance();
    EffectInstance(EffectInstance&& other) noexcept;
    EffectInstance& operator=(EffectInstance&& other) noexcept;
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // Null once closed.
    frame::AEffect* descriptor() const { return effect_; }
    explicit operator bool() const { return effect_ != nullptr; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    void setParameter(int32_t index, float value) const;
    float getParameter(int32_t index) const;
    void processReplacing(float** inputs, float** outputs, int32_t frames) const;
    void process(float** inputs, float** outputs, int32_t frames) const;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t frames) const;

    // Sends effClose and forgets the descriptor; returns the answer.
    intptr_t close();

    // A text query (opcode with index and a buffer of bufferSize bytes, zeroed
    // first); returns the text up to its first NUL.
    std::string queryText(int32_t opcode, int32_t index, size_t bufferSize) const;
    std::string parameterName(int32_t index) const;
    std::string parameterLabel(int32_t index) const;
    std::string parameterDisplay(int32_t index) const;
    std::string programName() const;
    std::string programNameIndexed(int32_t index) const;
    std::string effectName() const;
    std::string vendorString() const;
    std::string productString() const;

private:
    frame::AEffect* effect_;
};

}  // namespace ostrel::host
