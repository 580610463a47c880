// The host callback every tool, benchmark, fuzzer and test hands to a
// module's entry. A host callback carries no context of its own beyond the
// descriptor, so its answers and its record are kept for the whole process.
//
// By default it answers the version query with 2400 and every other opcode
// with 0, records nothing, and neither allocates nor locks: a real-time
// thread, a watched heap or an allocator that fails on purpose may meet it.
// Answers can be set per opcode, as numbers or as texts, from any thread.
// Recording, when switched on, keeps every call under a mutex.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/Descriptor.h"

namespace ostrel::host {

struct HostCall {
    frame::AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

enum class Recording { off, on };

// Process levels as modules ask for them.
enum class ProcessLevel : int32_t { unknown = 0, user = 1, realtime = 2, offline = 4 };

class HostCallback {
public:
    static intptr_t callback(frame::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

    // Back to the default answers; forgets the calls and their count, and
    // records from now on or not.
    static void reset(Recording recording = Recording::off);

    // What the callback answers to opcode from now on. Opcodes 0 to 63 hold
    // every audioMaster opcode; any other aborts the program.
    static void setAnswer(int32_t opcode, intptr_t answer);
    // A text the callback copies into the module's buffer (at most 64
    // characters and the terminator), answering 1. The text must outlive
    // every call; null goes back to the numeric answer.
    static void setTextAnswer(int32_t opcode, const char* text);
    // The sample rate and block size the callback reports; a session sets
    // them before it tells the module the same.
    static void setSampleRateAndBlockSize(double sampleRate, int32_t blockSize);
    static void setProcessLevel(ProcessLevel level);

    // The calls recorded since the last reset.
    static std::vector<HostCall> calls();
    // Every call since the last reset, recorded or not.
    static int64_t callCount();
};

}  // namespace ostrel::host
