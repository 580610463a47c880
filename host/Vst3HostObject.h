// The base of every object a VST 3 host hands a plug-in (its context, the
// component handler, streams, change lists): queryInterface answers
// FUnknown and the one interface the object implements, and the reference
// count is kept, so a host or a test can see what the plug-in holds. The
// host owns these objects; the count never frees them.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst3api/Vst3Interfaces.h"

namespace ostrel::host {

template <typename Interface>
class Vst3HostObject : public Interface {
public:
    vst3::tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) override {
        *obj = nullptr;
        if (vst3::sameTuid(iid, vst3::kFUnknownIid) || vst3::sameTuid(iid, interfaceId())) {
            *obj = static_cast<Interface*>(this);
            addRef();
            return vst3::kResultOk;
        }
        return vst3::kNoInterface;
    }
    uint32_t OSTREL_VST3_CALL addRef() override { return ++references; }
    uint32_t OSTREL_VST3_CALL release() override { return --references; }

    std::atomic<uint32_t> references{1};

protected:
    virtual const vst3::Tuid& interfaceId() const = 0;
};

}  // namespace ostrel::host
