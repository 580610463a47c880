/*
 * Keeps the program bank and the engine in step, so that a parameter change reaches both. Program
 * selection and state loading feed their values through setParameter, while display text and saved
 * values are read from the engine. The bank supplies the program names and the current program's
 * number.
 */
#include "effect/EffectModel.h"

#include "effect/EffectIdentity.h"
#include "effect/ParameterText.h"

namespace ostrel {

namespace {

#if defined(OSTREL_PROJECT_VERSION)
// Usable at compile time, unlike strcmp. For "1.0" and "1.0.0" the loop stops at the terminator
// against '.', so the result is false.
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

EffectModel::EffectModel() {
    for (int32_t program = 0; program < ProgramBank::kProgramCount; ++program) {
        selectProgram(program);
    }
    // Without this the last program of the loop would stay selected.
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
    // A refused index leaves the engine's values as they were.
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
        state.values[index] = engine.value(index);
    }
    state.currentProgram = bank.current();
    for (int32_t program = 0; program < ProgramBank::kProgramCount; ++program) {
        bank.storedName(program, state.names[program]);
    }
    writeState(state, blob);
}

bool EffectModel::loadState(const uint8_t* blob, size_t size) {
    // Read into a local first, so a rejected blob changes nothing in the model.
    EffectState state;
    if (!readState(blob, size, state)) {
        return false;
    }
    for (int32_t program = 0; program < ProgramBank::kProgramCount; ++program) {
        bank.setStoredName(program, state.names[program]);
    }
    // Must come before the values: setParameter stores into the bank's current program, so the
    // other order would write them into the one selected earlier.
    bank.setCurrent(state.currentProgram);
    for (int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, state.values[index]);
    }
    return true;
}

}  // namespace ostrel
