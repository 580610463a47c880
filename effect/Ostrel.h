// Ostrel: a stereo saturating distortion with six parameters and a bank of
// four factory programs, as a VST 2 effect.
#pragma once

#include <cstdint>

#include "effect/OstrelProgram.h"
#include "effect/ShapingEngine.h"
#include "effect/SpinLock.h"
#include "frame/ExtendedEffect.h"

namespace ostrel {

class Ostrel : public AudioEffectX {
public:
    explicit Ostrel(audioMasterCallback audioMaster);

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
    ShapingEngine engine;
    // The bank lives inside the object, so creating an effect is a single
    // allocation that either succeeds whole or leaves nothing behind.
    OstrelProgram programs[kFactoryProgramCount];
    // Guards every program name; never taken by the audio thread's calls.
    SpinLock nameLock;
};

}  // namespace ostrel
