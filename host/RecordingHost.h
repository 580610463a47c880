// A host callback that records every call and answers from a table. The
// version query answers 2400 unless told otherwise; every other opcode 0.
// Shared by the whole process, guarded by a mutex: a host callback carries no
// context of its own beyond the descriptor.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/Descriptor.h"

namespace host {

struct HostCall {
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

class RecordingHost {
public:
    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);
    // Forgets the calls and the answers set.
    static void reset();
    static void setAnswer(int32_t opcode, intptr_t answer);
    static std::vector<HostCall> calls();
};

}  // namespace host
