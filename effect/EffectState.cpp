#include "effect/EffectState.h"

#include <cstring>

#include "base/FloatBits.h"

namespace ostrel {

namespace {

constexpr uint8_t kMagic[4] = {'O', 'S', 'T', 'R'};
constexpr size_t kVersionOffset = 4;
constexpr size_t kValuesOffset = 8;
constexpr size_t kProgramOffset = kValuesOffset + 4 * kParameterCount;
constexpr size_t kNamesOffset = kProgramOffset + 4;
constexpr size_t kNameBytes = kProgramNameLimit + 1;
static_assert(kNamesOffset + kFactoryProgramCount * kNameBytes == kStateSize);

void putWord(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

uint32_t getWord(const uint8_t* at) {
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
        const size_t length =
            end != nullptr
                ? static_cast<size_t>(static_cast<const char*>(end) - state.names[program])
                : kNameBytes - 1;
        std::memset(name, 0, kNameBytes);
        std::memcpy(name, state.names[program], length);
    }
}

bool readState(const uint8_t* blob, size_t size, EffectState& state) {
    if (blob == nullptr || size < kValuesOffset) {
        return false;
    }
    if (std::memcmp(blob, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const uint32_t version = getWord(blob + kVersionOffset);
    if (version == 0 || version > kStateVersion || size != kStateSize) {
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
        if (std::memchr(name, 0, kNameBytes) == nullptr) {
            return false;
        }
        std::memcpy(read.names[program], name, kNameBytes);
    }
    state = read;
    return true;
}

}  // namespace ostrel
