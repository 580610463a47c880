/*
 * Turns an EffectState into a flat blob and back: magic, version, values as float bits, current
 * program, fixed-width names, then flags. The version in the header decides the blob's length, and
 * the reader takes only exactly that length. Reading fills a local record and hands it over after
 * the last check.
 */
#include "effect/EffectState.h"

#include <cstring>

#include "base/FloatBits.h"

namespace ostrel {

namespace {

constexpr uint8_t kMagic[4] = {'O', 'S', 'T', 'R'};
constexpr size_t kVersionOffset = 4;
constexpr size_t kValuesOffset = 8;
// Each offset is the one before plus the size of its field, so changing a count or a name's width
// moves everything behind it; the assertions below then fail unless the declared sizes agree.
constexpr size_t kProgramOffset = kValuesOffset + 4 * kParameterCount;
constexpr size_t kNamesOffset = kProgramOffset + 4;
constexpr size_t kNameBytes = kProgramNameLimit + 1;
constexpr size_t kFlagsOffset = kNamesOffset + kFactoryProgramCount * kNameBytes;
// A version 1 blob ends where the flags begin; the current layout is that plus one four-byte word.
static_assert(kFlagsOffset == stateSizeOf(1));
static_assert(kFlagsOffset + 4 == kStateSize);
constexpr uint32_t kBypassedFlag = 1u << 0;

// Low byte first whatever the processor's byte order, and with no alignment needed: 0x11223344 is
// stored as 44 33 22 11.
void putWord(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

uint32_t getWord(const uint8_t* at) {
    // Widened before shifting: a plain byte would promote to signed int, and 0x80 or more shifted
    // by 24 would not fit it.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

void writeState(const EffectState& state, uint8_t* blob) {
    std::memcpy(blob, kMagic, sizeof(kMagic));
    putWord(blob + kVersionOffset, kStateVersion);
    for (int32_t index = 0; index < kParameterCount; ++index) {
        putWord(blob + kValuesOffset + 4 * static_cast<size_t>(index), bitsOf(state.values[index]));
    }
    putWord(blob + kProgramOffset, static_cast<uint32_t>(state.currentProgram));
    for (int32_t program = 0; program < kFactoryProgramCount; ++program) {
        uint8_t* name = blob + kNamesOffset + kNameBytes * static_cast<size_t>(program);
        // Whatever follows the terminator in the record is not written out.
        const void* end = std::memchr(state.names[program], 0, kNameBytes - 1);
        // At most kNameBytes - 1 characters are copied over a zeroed field, so even a name without
        // a terminator is written with one, as readState requires.
        const size_t length =
            end != nullptr
                ? static_cast<size_t>(static_cast<const char*>(end) - state.names[program])
                : kNameBytes - 1;
        std::memset(name, 0, kNameBytes);
        std::memcpy(name, state.names[program], length);
    }
    putWord(blob + kFlagsOffset, state.bypassed ? kBypassedFlag : 0u);
}

// Reads the magic and the version word, so a header that is not null must have at least 8 readable
// bytes. 0 means the blob is not one of these.
size_t stateSizeFromHeader(const uint8_t* header) {
    if (header == nullptr || std::memcmp(header, kMagic, sizeof(kMagic)) != 0) {
        return 0;
    }
    return stateSizeOf(getWord(header + kVersionOffset));
}

bool readState(const uint8_t* blob, size_t size, EffectState& state) {
    // Comes before stateSizeFromHeader, which cannot know how many bytes it may read.
    if (blob == nullptr || size < kStateHeaderSize) {
        return false;
    }
    const size_t expected = stateSizeFromHeader(blob);
    if (expected == 0 || size != expected) {
        return false;
    }
    EffectState read;
    for (int32_t index = 0; index < kParameterCount; ++index) {
        const float value = floatOf(getWord(blob + kValuesOffset + 4 * static_cast<size_t>(index)));
        // No format that saves state sends a value that is not finite; one in
        // a blob is damage. A finite value beyond the range is held into it,
        // as the formats hold every value they take.
        if (!isFiniteFloat(value) || !valueInRange(index, value, read.values[index])) {
            return false;
        }
    }
    read.currentProgram = static_cast<int32_t>(getWord(blob + kProgramOffset));
    if (!isFactoryProgram(read.currentProgram)) {
        return false;
    }
    for (int32_t program = 0; program < kFactoryProgramCount; ++program) {
        const uint8_t* name = blob + kNamesOffset + kNameBytes * static_cast<size_t>(program);
        // A name that fills its field without a terminator would let later string reads run past
        // it, so the whole blob is refused.
        if (std::memchr(name, 0, kNameBytes) == nullptr) {
            return false;
        }
        std::memcpy(read.names[program], name, kNameBytes);
    }
    read.bypassed = false;
    // A blob without the flags word ends at kFlagsOffset; reading on would pass its end, so it
    // loads as not bypassed.
    if (size > kFlagsOffset) {
        const uint32_t flags = getWord(blob + kFlagsOffset);
        // Flags of 1 load as bypassed, while 2 or 3 carry a bit with no meaning here and are
        // refused.
        if ((flags & ~kBypassedFlag) != 0) {
            return false;
        }
        read.bypassed = (flags & kBypassedFlag) != 0;
    }
    // The only write to the caller's record, so a refusal at any check above leaves it as it was.
    state = read;
    return true;
}

}  // namespace ostrel
