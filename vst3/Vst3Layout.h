// What the processor and the controller agree on: the classes' IDs in this
// platform's byte order, the parameter IDs, the unit and its program list.
#pragma once

#include <cstdint>

#include "effect/EffectIdentity.h"
#include "effect/FactoryPrograms.h"
#include "effect/ParameterTable.h"
#include "vst3api/Vst3Types.h"

namespace ostrel::vst3 {

constexpr Tuid kProcessorClassId = tuidOfTextBytes(kIdentity.vst3ProcessorClassId.bytes);
constexpr Tuid kControllerClassId = tuidOfTextBytes(kIdentity.vst3ControllerClassId.bytes);

// The six parameters keep their table index as ID; the program parameter
// and the bypass follow them. Stable forever: hosts keep them in their
// projects.
constexpr ParamID kProgramParameterId = static_cast<ParamID>(kParameterCount);
constexpr ParamID kBypassParameterId = kProgramParameterId + 1;
constexpr int32_t kControllerParameterCount = kParameterCount + 2;
// The program parameter's steps: one value per factory program.
constexpr int32_t kProgramSteps = kFactoryProgramCount - 1;

constexpr ProgramListID kFactoryProgramListId = 1;

// The factory program a normalised program-parameter value selects.
constexpr int32_t programOfValue(double value) {
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= 1.0) {
        return kProgramSteps;
    }
    const int32_t index = static_cast<int32_t>(value * (kProgramSteps + 1));
    return index < kProgramSteps ? index : kProgramSteps;
}

// The bypass is a switch of one step: on from 0.5.
constexpr bool isBypassOn(double value) { return value >= 0.5; }

constexpr double valueOfProgram(int32_t program) {
    return static_cast<double>(program) / kProgramSteps;
}

// The program a host's plain value names: rounded to the nearest and held
// to 0 to kProgramSteps.
constexpr int32_t programOfPlain(double plain) {
    if (!(plain > 0.0)) {
        return 0;
    }
    if (plain >= kProgramSteps) {
        return kProgramSteps;
    }
    return static_cast<int32_t>(plain + 0.5);
}

}  // namespace ostrel::vst3
