#include "effect/Ostrel.h"

#include <cstdio>
#include <cstring>

#include "frame/BoundedText.h"

namespace {

constexpr int32_t kProgramCount = 4;
constexpr int32_t kParameterCount = 6;
constexpr int32_t kUniqueId = fourCharCode('Q', 'O', 'X', 'T');
constexpr int32_t kParameterTextLimit = 8;
constexpr int32_t kProgramNameLimit = 23;
constexpr char kEffectName[] = "Ostrel (Optimized)";
constexpr char kVendorName[] = "Tarnwick";
constexpr char kProductName[] = "Ostrel (Optimized)";

enum Parameter : int32_t { kGainIn, kShape1, kShape2, kShapeMix, kWet, kGainOut };

constexpr const char* kParameterNames[kParameterCount] = {"GainIn",   "Shape1", "Shape2",
                                                          "Shape1/2", "Wet",    "GainOut"};
constexpr const char* kParameterLabels[kParameterCount] = {"dB",       "Shape1", "Shape2",
                                                           "% Shape1", "%",      "dB"};

bool isParameter(int32_t index) { return index >= 0 && index < kParameterCount; }

// The curve coefficients are mapped in double precision; the last bit of
// each depends on it.
float mapKnee(float x) { return static_cast<float>(0.5 - static_cast<double>(x) * 0.4); }
float mapScale(float x) { return static_cast<float>(static_cast<double>(x) * 0.5 + 1.0); }
float mapCrossfade(float x) { return static_cast<float>(static_cast<double>(x) * 0.8 + 0.1); }

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

Ostrel::Ostrel(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kProgramCount, kParameterCount),
      programs(nullptr),
      gainIn(0.0f),
      inputGainFactor(0.0f),
      shape1(0.0f),
      shape2(0.0f),
      shapeMix(0.0f),
      wet(0.0f),
      gainOut(0.0f),
      outputGainFactor(0.0f),
      curve1Knee(0.0f),
      curve2Scale(0.0f),
      curveCrossfade(0.0f),
      wideBlocks(selectWideBlocks()) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    canProcessReplacing(true);
    // Throws when memory runs out; the factory turns that into a null effect.
    programs = new OstrelProgram[static_cast<size_t>(numPrograms)];
    for (int32_t program = 0; program < numPrograms; ++program) {
        setProgram(program);
    }
    setProgram(0);
}

Ostrel::~Ostrel() { delete[] programs; }

ShapingCoefficients Ostrel::loadCoefficients() const {
    return ShapingCoefficients{
        inputGainFactor.load(kRelaxed), curve1Knee.load(kRelaxed), curve2Scale.load(kRelaxed),
        curveCrossfade.load(kRelaxed),  wet.load(kRelaxed),        outputGainFactor.load(kRelaxed),
    };
}

void Ostrel::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    // A host that hands over no buffer (a broken one, or one with a channel
    // left unconnected) gets nothing processed rather than a crash.
    if (inputs == nullptr || outputs == nullptr) {
        return;
    }
    const float* input0 = inputs[0];
    const float* input1 = inputs[1];
    float* output0 = outputs[0];
    float* output1 = outputs[1];
    if (sampleFrames <= 0 || input0 == nullptr || input1 == nullptr || output0 == nullptr ||
        output1 == nullptr) {
        return;
    }
    // Whole blocks of eight share one snapshot of the coefficients.
    const int32_t blockCount = sampleFrames / 8;
    wideBlocks(loadCoefficients(), input0, input1, output0, output1, blockCount);
    // The remaining frames read the coefficients afresh, frame by frame.
    for (int32_t frame = blockCount * 8; frame < sampleFrames; ++frame) {
        const ShapingCoefficients coefficients = loadCoefficients();
        const float x0 = input0[frame];
        const float x1 = input1[frame];
        output0[frame] = shapeScalarSample(coefficients, x0);
        output1[frame] = shapeScalarSample(coefficients, x1);
    }
}

void Ostrel::setParameter(int32_t index, float value) {
    OstrelProgram& record = programs[curProgram];
    switch (index) {
    case kGainIn:
        gainIn = value;
        record.gainIn = value;
        inputGainFactor.store(gainIn * 2.0f, kRelaxed);
        break;
    case kShape1:
        shape1 = value;
        record.shape1 = value;
        curve1Knee.store(mapKnee(value), kRelaxed);
        break;
    case kShape2:
        shape2 = value;
        record.shape2 = value;
        curve2Scale.store(mapScale(value), kRelaxed);
        break;
    case kShapeMix:
        shapeMix = value;
        record.shapeMix = value;
        curveCrossfade.store(mapCrossfade(value), kRelaxed);
        break;
    case kWet:
        wet.store(value, kRelaxed);
        record.wet = value;
        break;
    case kGainOut:
        gainOut = value;
        record.gainOut = value;
        outputGainFactor.store(gainOut * 2.0f, kRelaxed);
        break;
    default:
        break;
    }
}

float Ostrel::getParameter(int32_t index) {
    switch (index) {
    case kGainIn:
        return gainIn;
    case kShape1:
        return shape1;
    case kShape2:
        return shape2;
    case kShapeMix:
        return shapeMix;
    case kWet:
        return wet.load(kRelaxed);
    case kGainOut:
        return gainOut;
    default:
        return 0.0f;
    }
}

void Ostrel::setProgram(int32_t program) {
    if (program < 0 || program >= numPrograms) {
        return;
    }
    OstrelProgram& record = programs[program];
    if (program < kFactoryProgramCount) {
        loadFactoryProgram(program, record);
    }
    curProgram = program;
    // Read each value before its setParameter writes the record back.
    setParameter(kGainIn, record.gainIn);
    setParameter(kShape1, record.shape1);
    setParameter(kShape2, record.shape2);
    setParameter(kShapeMix, record.shapeMix);
    setParameter(kWet, record.wet);
    setParameter(kGainOut, record.gainOut);
}

void Ostrel::setProgramName(char* name) {
    boundedCopy(programs[curProgram].name, name, kProgramNameLimit);
}

void Ostrel::getProgramName(char* name) {
    const OstrelProgram& record = programs[curProgram];
    if (std::strcmp(record.name, "Init") == 0) {
        char numbered[48];
        std::snprintf(numbered, sizeof(numbered), "%s %d", record.name, curProgram + 1);
        boundedCopy(name, numbered, kProgramNameLimit);
    } else {
        boundedCopy(name, record.name, kProgramNameLimit);
    }
}

void Ostrel::getParameterLabel(int32_t index, char* label) {
    if (isParameter(index)) {
        boundedCopy(label, kParameterLabels[index], kParameterTextLimit);
    }
}

void Ostrel::getParameterDisplay(int32_t index, char* text) {
    switch (index) {
    case kGainIn:
        dB2string(inputGainFactor.load(kRelaxed), text, kParameterTextLimit);
        break;
    case kShape1:
        float2string(shape1, text, kParameterTextLimit);
        break;
    case kShape2:
        float2string(shape2, text, kParameterTextLimit);
        break;
    case kShapeMix:
        float2string(shapeMix * 100.0f, text, kParameterTextLimit);
        break;
    case kWet:
        float2string(wet.load(kRelaxed) * 100.0f, text, kParameterTextLimit);
        break;
    case kGainOut:
        dB2string(outputGainFactor.load(kRelaxed), text, kParameterTextLimit);
        break;
    default:
        break;
    }
}

void Ostrel::getParameterName(int32_t index, char* text) {
    if (isParameter(index)) {
        boundedCopy(text, kParameterNames[index], kParameterTextLimit);
    }
}

bool Ostrel::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    (void)category;
    if (index < 0 || index >= kFactoryProgramCount) {
        return false;
    }
    boundedCopy(text, programs[index].name, kProgramNameLimit);
    return true;
}

bool Ostrel::getEffectName(char* name) {
    boundedCopy(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool Ostrel::getVendorString(char* text) {
    boundedCopy(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool Ostrel::getProductString(char* text) {
    boundedCopy(text, kProductName, kVstMaxProductStrLen);
    return true;
}

int32_t Ostrel::getVendorVersion() { return 1; }
