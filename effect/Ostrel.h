// Ostrel: a stereo saturating distortion with six parameters and a bank of
// four factory programs.
#pragma once

#include <atomic>
#include <cstdint>

#include "effect/OstrelProgram.h"
#include "effect/ShapingProcessor.h"
#include "frame/ExtendedEffect.h"

class Ostrel : public AudioEffectX {
public:
    explicit Ostrel(audioMasterCallback audioMaster);
    ~Ostrel() override;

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
    // The coefficients, read whole by the audio thread while another thread
    // may write them; relaxed order is enough, each stands alone.
    ShapingCoefficients loadCoefficients() const;

    OstrelProgram* programs;
    float gainIn;
    std::atomic<float> inputGainFactor;
    float shape1;
    float shape2;
    float shapeMix;
    std::atomic<float> wet;
    float gainOut;
    std::atomic<float> outputGainFactor;
    std::atomic<float> curve1Knee;
    std::atomic<float> curve2Scale;
    std::atomic<float> curveCrossfade;
    WideBlocksFunction wideBlocks;
};
