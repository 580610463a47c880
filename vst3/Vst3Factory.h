// The module's one factory: its info, the processor and controller classes
// and their creation. A constant object with nothing to destroy; its count
// is kept for the hosts' sake, and it is never freed.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst3api/Vst3Interfaces.h"

namespace ostrel::vst3 {

class Vst3Factory final : public IPluginFactory3 {
public:
    constexpr Vst3Factory() : references_(0) {}

    tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) override;
    uint32_t OSTREL_VST3_CALL addRef() override;
    uint32_t OSTREL_VST3_CALL release() override;

    tresult OSTREL_VST3_CALL getFactoryInfo(PFactoryInfo* info) override;
    int32_t OSTREL_VST3_CALL countClasses() override;
    tresult OSTREL_VST3_CALL getClassInfo(int32_t index, PClassInfo* info) override;
    tresult OSTREL_VST3_CALL createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult OSTREL_VST3_CALL getClassInfo2(int32_t index, PClassInfo2* info) override;
    tresult OSTREL_VST3_CALL getClassInfoUnicode(int32_t index, PClassInfoW* info) override;
    tresult OSTREL_VST3_CALL setHostContext(FUnknown* context) override;

private:
    std::atomic<uint32_t> references_;
};

// The factory GetPluginFactory hands out.
Vst3Factory& moduleFactory();

}  // namespace ostrel::vst3
