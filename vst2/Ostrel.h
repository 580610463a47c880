// Ostrel as a VST 2 effect: the frame's AudioEffectX over the effect model,
// translating each overridden operation into the model's answer.
#pragma once

#include <cstdint>

#include "effect/EffectModel.h"
#include "frame/ExtendedEffect.h"

namespace ostrel::vst2 {

class Ostrel : public frame::AudioEffectX {
public:
    explicit Ostrel(frame::audioMasterCallback audioMaster);

    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;

private:
    EffectModel model;
};

}  // namespace ostrel::vst2
