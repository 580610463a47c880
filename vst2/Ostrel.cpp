/*
 * Answers the frame's calls from one effect model: audio, parameter values and program names go
 * through it, while parameter names and labels are read from kParameterTable and the effect's
 * identity from kIdentity. The current program is held twice, by the model and by the frame, so
 * setProgram has to move both.
 */
#include "vst2/Ostrel.h"

#include "base/BoundedText.h"
#include "effect/EffectIdentity.h"

namespace ostrel::vst2 {

Ostrel::Ostrel(frame::audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, ProgramBank::kProgramCount, kParameterCount) {
    // processReplacing passes the channel arrays on without a count, so the two channels declared
    // here are all the model can go by.
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kIdentity.vst2UniqueId);
    canProcessReplacing(true);
    // The model has selected every program in turn and ended on program 0,
    // the frame's current program from its construction.
}

void Ostrel::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    // The engine ignores null buffers and frame counts of 0 or less.
    model.process(inputs, outputs, sampleFrames);
}

void Ostrel::setParameter(int32_t index, float value) { model.setParameter(index, value); }

float Ostrel::getParameter(int32_t index) { return model.parameter(index); }

void Ostrel::setProgram(int32_t program) {
    // A rejected index returns before either side changes, which keeps model and frame on the same
    // program.
    if (!isFactoryProgram(program)) {
        return;
    }
    model.selectProgram(program);
    // The frame keeps the index, which getProgram answers.
    AudioEffectX::setProgram(program);
}

void Ostrel::setProgramName(char* name) { model.renameCurrentProgram(name); }

void Ostrel::getProgramName(char* name) { model.currentProgramName(name); }

void Ostrel::getParameterLabel(int32_t index, char* label) {
    // The check comes before the table is indexed; for any other index the caller's buffer is left
    // untouched.
    if (isParameter(index)) {
        boundedCopy(label, kParameterTable[index].label, kParameterTextLimit);
    }
}

void Ostrel::getParameterDisplay(int32_t index, char* text) { model.parameterText(index, text); }

void Ostrel::getParameterName(int32_t index, char* text) {
    if (isParameter(index)) {
        boundedCopy(text, kParameterTable[index].name, kParameterTextLimit);
    }
}

bool Ostrel::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    (void)category;
    // The category plays no part, and the result is the model's own, unlike the fixed true of the
    // identity getters below.
    return model.programName(index, text);
}

bool Ostrel::getEffectName(char* name) {
    boundedCopy(name, kIdentity.name, frame::kVstMaxEffectNameLen);
    return true;
}

bool Ostrel::getVendorString(char* text) {
    boundedCopy(text, kIdentity.vendor, frame::kVstMaxVendorStrLen);
    return true;
}

bool Ostrel::getProductString(char* text) {
    boundedCopy(text, kIdentity.product, frame::kVstMaxProductStrLen);
    return true;
}

int32_t Ostrel::getVendorVersion() { return kIdentity.vendorVersion; }

}  // namespace ostrel::vst2
