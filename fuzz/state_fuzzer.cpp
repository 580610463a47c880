// The state loader fuzzer: any bytes a project file may hold, handed to the
// model as a saved state. A refused blob must leave the instance exactly as
// it was; an accepted one holds only finite values, each of which the model
// takes held to 0 to 1; what it then saves must load again to the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/FloatBits.h"
#include "effect/EffectModel.h"
#include "fuzz/FuzzBytes.h"

using namespace ostrel;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

uint32_t wordAt(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

// A blob is at most 136 bytes; twice that leaves room for every longer one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::limitInputLength(argc, argv, "-max_len=272");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EffectModel model;
    model.selectProgram(2);
    model.renameCurrentProgram("Before");
    model.setParameter(kWet, 0.125f);
    model.setBypassed(true);
    uint8_t before[kStateSize];
    model.saveState(before);

    const bool accepted = model.loadState(data, size);
    uint8_t after[kStateSize];
    model.saveState(after);
    if (!accepted) {
        require(std::memcmp(before, after, kStateSize) == 0);
        return 0;
    }
    // Version 2, 136 bytes with the flags, or version 1, 132 bytes without.
    const uint32_t version = wordAt(data + 4);
    require((version == 2 && size == 136) || (version == 1 && size == 132));
    require(model.bypassed() == (version == 2 && (wordAt(data + 132) & 1) != 0));
    if (version == 2) {
        require((wordAt(data + 132) & ~1u) == 0);
    }
    for (int32_t index = 0; index < kParameterCount; ++index) {
        // Accepted only when finite; held to 0 to 1, -0 as +0.
        const float stored = floatOf(wordAt(data + 8 + 4 * index));
        require(std::isfinite(stored));
        const float held = stored >= 1.0f ? 1.0f : (stored > 0.0f ? stored : 0.0f);
        require(bitsOf(model.parameter(index)) == bitsOf(held));
    }
    require(model.currentProgram() == static_cast<int32_t>(wordAt(data + 32)));
    EffectModel again;
    require(again.loadState(after, kStateSize));
    uint8_t resaved[kStateSize];
    again.saveState(resaved);
    require(std::memcmp(after, resaved, kStateSize) == 0);
    return 0;
}
