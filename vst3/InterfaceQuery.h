// queryInterface over the list of interfaces an object offers: each ID with
// the object's pointer as that interface. A match is answered with a
// reference added; anything else with kNoInterface and a null pointer.
#pragma once

#include <cstddef>

#include "vst3api/Vst3Interfaces.h"

namespace ostrel::vst3 {

struct OfferedInterface {
    const Tuid* iid;
    FUnknown* object;
};

template <size_t kCount>
tresult answerQuery(const char* iid, void** obj, const OfferedInterface (&offered)[kCount]) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (iid == nullptr) {
        return kInvalidArgument;
    }
    for (const OfferedInterface& entry : offered) {
        if (sameTuid(iid, *entry.iid)) {
            entry.object->addRef();
            *obj = entry.object;
            return kResultOk;
        }
    }
    return kNoInterface;
}

}  // namespace ostrel::vst3
