// What a host saves of an effect in its session, and the one byte form it
// is saved in. A saved state may come from any file on any machine, so the
// reader trusts nothing in it: it checks the whole blob before it hands out
// anything, and a blob it refuses leaves the caller's state as it was.
//
// The blob, version 2, every number little-endian, 136 bytes:
//   0  4 bytes   magic "OSTR"
//   4  uint32    version, 2
//   8  6 x float the six normalised parameter values, in parameter order
//  32  int32     the current program, 0 to 3
//  36  4 x 24    the four stored program names, each NUL-terminated within
//                its 24 bytes; the writer pads with NUL, the reader ignores
//                what follows the terminator
// 132  uint32    flags: bit 0 set while the effect is bypassed, the others 0
// Version 1, 132 bytes, is the same without the flags, saved before the
// bypass existed: it loads as not bypassed.
//
// Refused: a blob shorter or longer than its version's size, another magic,
// a version of 0 or newer than this reader's, a value that is NaN or
// infinite, a program out of range, a name without its terminating NUL, a
// flag this version does not know. A finite value outside its parameter's
// range is read as held into it.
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
    bool bypassed;
};

constexpr uint32_t kStateVersion = 2;
// What the writer writes, the largest blob the reader takes.
constexpr size_t kStateSize = 136;
// The magic and the version, which tell how long the blob is.
constexpr size_t kStateHeaderSize = 8;

// The size of a blob of version, or 0 for a version this reader refuses.
constexpr size_t stateSizeOf(uint32_t version) {
    return version == 1 ? 132 : (version == kStateVersion ? kStateSize : 0);
}

// The size of the blob whose first kStateHeaderSize bytes are header, or 0
// when they are not the header of one this reader takes.
size_t stateSizeFromHeader(const uint8_t* header);

// Writes state's blob, kStateSize bytes, to blob.
void writeState(const EffectState& state, uint8_t* blob);

// Reads a blob of size bytes into state. Answers false, with state
// untouched, for any blob it refuses.
bool readState(const uint8_t* blob, size_t size, EffectState& state);

}  // namespace ostrel
