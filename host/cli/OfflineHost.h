// The host callback of the command-line tool. A host callback carries no
// context beyond the descriptor, so what it reports (sample rate, block size,
// process level) is kept for the whole process; the tool runs one setting at
// a time. Safe to call from any thread.
#pragma once

#include <cstdint>

#include "frame/Descriptor.h"

namespace cli {

// Process levels as modules ask for them.
enum class ProcessLevel : int32_t { unknown = 0, user = 1, realtime = 2, offline = 4 };

class OfflineHost {
public:
    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

    // What the callback answers when a module asks; set before telling the
    // module the same through its dispatcher.
    static void setSampleRate(double rate);
    static void setBlockSize(int32_t frames);
    static void setProcessLevel(ProcessLevel level);
};

}  // namespace cli
