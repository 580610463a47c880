// A host callback that answers the version query with 2400 and every other
// opcode with 0, and records nothing: for tests in which the host side must
// neither allocate nor keep state while the heap is watched or memory runs
// out.
#pragma once

#include <cstdint>

#include "frame/Descriptor.h"
#include "frame/Opcodes.h"

namespace testing_support {

inline intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace testing_support
