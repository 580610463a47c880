/*
 * Connects the host's VST 2 calls to the shaping engine and a bank of program records. A parameter
 * change goes both to the engine, which processing and the displays read, and to the current
 * program's record, so the two stay in step. Selecting a program reloads its record from the
 * factory table and then replays the values through setParameter. Names are read and written under
 * nameLock, while values and the current program index are relaxed atomics, so parameter changes
 * take no lock here.
 */
#include "effect/Ostrel.h"

#include <cstdio>
#include <cstring>

#include "base/BoundedText.h"

namespace ostrel {

namespace {

// Hosts identify a VST 2 plug-in by this number, so changing it keeps saved sessions from finding
// the effect.
constexpr int32_t kUniqueId = fourCharCode('Q', 'O', 'X', 'T');
// Counts characters without the terminator. The longest table texts, "Shape1/2" and "% Shape1",
// fill all 8.
constexpr int32_t kParameterTextLimit = 8;
constexpr int32_t kProgramNameLimit = 23;
constexpr char kEffectName[] = "Ostrel (Optimized)";
constexpr char kVendorName[] = "Tarnwick";
constexpr char kProductName[] = "Ostrel (Optimized)";

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

Ostrel::Ostrel(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kFactoryProgramCount, kParameterCount) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    canProcessReplacing(true);
    // Records start out as "Init" placeholders, so each program is selected once to load its
    // factory content; the last call leaves program 0 current.
    for (int32_t program = 0; program < numPrograms; ++program) {
        setProgram(program);
    }
    setProgram(0);
}

void Ostrel::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    // A host that hands over no buffer (a broken one, or one with a channel
    // left unconnected) gets nothing processed rather than a crash.
    if (inputs == nullptr || outputs == nullptr) {
        return;
    }
    // Two channels each way, as the constructor declares to the host.
    const float* input0 = inputs[0];
    const float* input1 = inputs[1];
    float* output0 = outputs[0];
    float* output1 = outputs[1];
    if (input0 == nullptr || input1 == nullptr || output0 == nullptr || output1 == nullptr) {
        return;
    }
    // The engine reads and writes nothing for a frame count of 0 or less.
    engine.process(input0, input1, output0, output1, sampleFrames);
}

void Ostrel::setParameter(int32_t index, float value) {
    if (!isParameter(index)) {
        return;
    }
    // Relaxed order is enough because each value stands alone and publishes no other data. The
    // value is stored as it comes, without clamping to 0 to 1.
    programs[curProgram.load(kRelaxed)].values[index].store(value, kRelaxed);
    engine.setValue(index, value);
}

float Ostrel::getParameter(int32_t index) { return engine.value(index); }

void Ostrel::setProgram(int32_t program) {
    if (program < 0 || program >= numPrograms) {
        return;
    }
    OstrelProgram& record = programs[program];
    if (program < kFactoryProgramCount) {
        // The lock covers the load because that replaces the name too; it is released before the
        // values are replayed.
        SpinLockGuard guard(nameLock);
        loadFactoryProgram(program, record);
    }
    // Must come before the loop: setParameter writes into the current program's record, so with
    // the old index still in place the new values would overwrite the previous program's.
    curProgram.store(program, kRelaxed);
    // Read each value before its setParameter writes the record back.
    for (int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, record.values[index].load(kRelaxed));
    }
}

void Ostrel::setProgramName(char* name) {
    SpinLockGuard guard(nameLock);
    boundedCopy(programs[curProgram.load(kRelaxed)].name, name, kProgramNameLimit);
}

void Ostrel::getProgramName(char* name) {
    SpinLockGuard guard(nameLock);
    const int32_t program = curProgram.load(kRelaxed);
    const OstrelProgram& record = programs[program];
    // A program named "Init" is shown with its one-based number: index 2 gives "Init 3". The
    // record itself stays "Init", which is what getProgramNameIndexed returns.
    if (std::strcmp(record.name, "Init") == 0) {
        char numbered[48];
        std::snprintf(numbered, sizeof(numbered), "%s %d", record.name, program + 1);
        boundedCopy(name, numbered, kProgramNameLimit);
    } else {
        boundedCopy(name, record.name, kProgramNameLimit);
    }
}

void Ostrel::getParameterLabel(int32_t index, char* label) {
    if (isParameter(index)) {
        boundedCopy(label, kParameterTable[index].label, kParameterTextLimit);
    }
}

void Ostrel::getParameterDisplay(int32_t index, char* text) {
    if (!isParameter(index)) {
        return;
    }
    switch (kParameterTable[index].display) {
    case DisplayFormat::coefficientInDecibels:
        // A gain value of 0.5 is doubled to a coefficient of 1.0, which is 0 dB.
        dB2string(engine.coefficient(index), text, kParameterTextLimit);
        break;
    case DisplayFormat::value:
        float2string(engine.value(index), text, kParameterTextLimit);
        break;
    case DisplayFormat::valueAsPercent:
        float2string(engine.value(index) * 100.0f, text, kParameterTextLimit);
        break;
    }
}

void Ostrel::getParameterName(int32_t index, char* text) {
    if (isParameter(index)) {
        boundedCopy(text, kParameterTable[index].name, kParameterTextLimit);
    }
}

bool Ostrel::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    (void)category;
    if (index < 0 || index >= kFactoryProgramCount) {
        return false;
    }
    SpinLockGuard guard(nameLock);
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

}  // namespace ostrel
