// The module's one export, lv2_descriptor, and the plain functions of the
// descriptor it hands out, each forwarding to the instance.
#include <lv2/core/lv2.h>

#include <new>

#include "lv2/Lv2Effect.h"
#include "lv2/Lv2Ports.h"

namespace ostrel::lv2 {

namespace {

Lv2Effect* effectOf(LV2_Handle instance) { return static_cast<Lv2Effect*>(instance); }

// The effect needs neither the sample rate nor any host feature. Memory that
// cannot be had gives the host null, as the LV2 contract asks. The tag is a
// temporary rather than std::nothrow, whose definition lives in the C++
// runtime the module does not link.
LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
    return new (std::nothrow_t{}) Lv2Effect();
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    effectOf(instance)->connectPort(port, data);
}

// The effect keeps no state between runs: there is nothing to start or stop.
// Both are there all the same, for hosts that call them unchecked.
void activate(LV2_Handle) {}
void deactivate(LV2_Handle) {}

void run(LV2_Handle instance, uint32_t frameCount) { effectOf(instance)->run(frameCount); }

void cleanup(LV2_Handle instance) { delete effectOf(instance); }

const void* extensionData(const char*) { return nullptr; }

// A constant record: nothing to construct at load or destroy at unload.
constexpr LV2_Descriptor kDescriptor = {
    kLv2PluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

}  // namespace ostrel::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &ostrel::lv2::kDescriptor : nullptr;
}
