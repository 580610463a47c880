// One LV2 plug-in instance: the effect model and the host's port buffers.
// Each run applies the six control values, held into their declared range,
// the way the VST 2 effect's setParameter does and then processes the
// call's frames exactly as its processReplacing does, so the same values
// and the same run lengths give the same bits in both formats. The host
// keeps the presets (presets.ttl) and sets them through the ports.
#pragma once

#include <cstdint>

#include "effect/EffectModel.h"
#include "lv2/Lv2Ports.h"

namespace ostrel::lv2 {

class Lv2Effect {
public:
    Lv2Effect();

    // Remembers the buffer of port; an index beyond the last port is ignored.
    // May be called at any time outside run, any number of times.
    void connectPort(uint32_t port, void* data);

    // Reads the control ports, applies them, then shapes frameCount frames
    // from the input ports into the output ports, which may be the input
    // buffers themselves. Does nothing while any port is unconnected.
    // Allocates nothing, takes no lock and reports nothing.
    void run(uint32_t frameCount);

private:
    EffectModel model;
    const float* inputs[2];
    float* outputs[2];
    const float* controls[kParameterCount];
    // The values last set from the controls (NaN before the first run).
    float applied[kParameterCount];
};

}  // namespace ostrel::lv2
