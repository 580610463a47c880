// What a host saves of an effect in its session, and the one byte form it
// is saved in. A saved state may come from any file on any machine, so the
// reader trusts nothing in it: it checks the whole blob before it hands out
// anything, and a blob it refuses leaves the caller's state as it was.
//
// The blob, version 1, every number little-endian, 132 bytes:
//   0  4 bytes   magic "OSTR"
//   4  uint32    version, 1
//   8  6 x float the six normalised parameter values, in parameter order
//  32  int32     the current program, 0 to 3
//  36  4 x 24    the four stored program names, each NUL-terminated within
//                its 24 bytes; the writer pads with NUL, the reader ignores
//                what follows the terminator
//
// Refused: a blob shorter or longer than its version's size, another magic,
// a version of 0 or newer than this reader's, a value that is NaN or
// infinite, a program out of range, a name without its terminating NUL.
// A finite value outside its parameter's range is read as held into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effect/FactoryPrograms.h"
#include "effect/ParameterTable.h"
#include "effect/TextLimits.h"

namespace ostrel {

struct EffectState {
    float values[kParameterCount];
    int32_t currentProgram;
    char names[kFactoryProgramCount][kProgramNameLimit + 1];
};

constexpr uint32_t kStateVersion = 1;
constexpr size_t kStateSize = 132;

// Writes state's blob, kStateSize bytes, to blob.
void writeState(const EffectState& state, uint8_t* blob);

// Reads a blob of size bytes into state. Answers false, with state
// untouched, for any blob it refuses.
bool readState(const uint8_t* blob, size_t size, EffectState& state);

}  // namespace ostrel
