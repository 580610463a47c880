/*
 * Keeps two holders of the parameter values in step: the engine, which shapes with them, and the
 * current program in the bank. Selecting a program, choosing a factory program, loading a state
 * and timed parameter changes all go through setParameter, which writes both. Because that write
 * lands in whichever program is current, the code that switches programs does so before it sets
 * values.
 */
#include "effect/EffectModel.h"

#include "effect/EffectIdentity.h"
#include "effect/ParameterText.h"

namespace ostrel {

namespace {

#if defined(OSTREL_PROJECT_VERSION)
// The loop stops at the first difference or at the end of a, so the last comparison also catches a
// prefix: "1.0" against "1.0.0" ends on a terminator against a dot and is false.
constexpr bool sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
static_assert(sameText(kIdentity.versionText, OSTREL_PROJECT_VERSION),
              "the identity's version is the project's");
#endif

}  // namespace

EffectModel::EffectModel() : EffectModel(selectWideBlocks()) {}

EffectModel::EffectModel(WideBlocksFunction wideKernel) : engine(wideKernel), bypassed_(false) {
    for (int32_t program = 0; program < ProgramBank::kProgramCount; ++program) {
        selectProgram(program);
    }
    // The loop leaves the last program current, so program 0 is selected again.
    selectProgram(0);
}

void EffectModel::setParameter(int32_t index, float value) {
    if (!isParameter(index)) {
        return;
    }
    bank.storeCurrentValue(index, value);
    engine.setValue(index, value);
}

bool EffectModel::parameterText(int32_t index, char* text) const {
    return formatParameterText(index, engine.value(index), text);
}

void EffectModel::selectProgram(int32_t index) {
    if (!bank.restoreAndSelect(index)) {
        return;
    }
    // Read each value before setParameter writes it back.
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        setParameter(parameter, bank.value(index, parameter));
    }
}

void EffectModel::saveState(uint8_t* blob) const {
    EffectState state;
    for (int32_t index = 0; index < kParameterCount; ++index) {
        // Values come from the engine and are the current program's only; the other programs are
        // saved by name alone.
        state.values[index] = engine.value(index);
    }
    state.currentProgram = bank.current();
    state.bypassed = bypassed();
    for (int32_t program = 0; program < ProgramBank::kProgramCount; ++program) {
        bank.storedName(program, state.names[program]);
    }
    writeState(state, blob);
}

bool EffectModel::loadState(const uint8_t* blob, size_t size) {
    EffectState state;
    if (!readState(blob, size, state)) {
        return false;
    }
    for (int32_t program = 0; program < ProgramBank::kProgramCount; ++program) {
        bank.setStoredName(program, state.names[program]);
    }
    // Must precede the values: setParameter stores into the current program, so the other order
    // would overwrite the program that was current before the load.
    bank.setCurrent(state.currentProgram);
    for (int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, state.values[index]);
    }
    setBypassed(state.bypassed);
    return true;
}

bool EffectModel::chooseFactoryProgram(int32_t index) {
    if (!isFactoryProgram(index) || index == bank.current()) {
        return false;
    }
    // Switched first, so the factory values land in the chosen program and the one being left
    // keeps its edits.
    bank.setCurrent(index);
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        setParameter(parameter, kFactoryPrograms[index].values[parameter]);
    }
    return true;
}

void EffectModel::applyOtherChange(const ParameterChange& change) {
    if (change.index == kBypassIndex) {
        // A NaN compares false here and so switches the bypass off.
        setBypassed(change.value >= 0.5f);
        return;
    }
    if (change.index == kProgramIndex) {
        // A reader hands over the program's number; anything else is none.
        if (change.value >= 0.0f && change.value < static_cast<float>(kFactoryProgramCount)) {
            // The range test comes before the cast because converting a NaN or an out-of-range
            // float to an integer is undefined. A fraction is dropped: 0.7 chooses program 0.
            chooseFactoryProgram(static_cast<int32_t>(change.value));
        }
        return;
    }
    // applyChange has already taken the real parameters, so an index arriving here from it is
    // none, and setParameter ignores it.
    setParameter(change.index, change.value);
}

void EffectModel::passThroughCall(const float* const* inputs, float* const* outputs,
                                  int64_t frameCount) {
    // The checks live here for whole calls; processPiece goes straight to passThrough, with
    // buffers already known to be there.
    if (inputs != nullptr && outputs != nullptr && inputs[0] != nullptr && inputs[1] != nullptr &&
        outputs[0] != nullptr && outputs[1] != nullptr && frameCount > 0) {
        passThrough(inputs, outputs, frameCount);
    }
}

void EffectModel::passThrough(const float* const* inputs, float* const* outputs,
                              int64_t frameCount) {
    // Both inputs of a frame are read before either output is written, so
    // in-place and crossed buffers pass through as separate ones do.
    for (int64_t frame = 0; frame < frameCount; ++frame) {
        const float left = inputs[0][frame];
        const float right = inputs[1][frame];
        outputs[0][frame] = left;
        outputs[1][frame] = right;
    }
}

}  // namespace ostrel
