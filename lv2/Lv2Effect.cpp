#include "lv2/Lv2Effect.h"

namespace ostrel {

namespace {

// The engine counts frames in 32 bits, LV2 in unsigned 32 bits. A longer run
// goes through in pieces of a multiple of eight frames, so that its whole
// blocks of eight and its remainder fall exactly where they would in one call.
constexpr uint32_t kLargestPiece = 0x7FFFFFF8u;

}  // namespace

Lv2Effect::Lv2Effect() : inputs{nullptr, nullptr}, outputs{nullptr, nullptr}, controls{} {}

void Lv2Effect::connectPort(uint32_t port, void* data) {
    switch (port) {
    case kLv2Input0:
    case kLv2Input1:
        inputs[port - kLv2Input0] = static_cast<const float*>(data);
        return;
    case kLv2Output0:
    case kLv2Output1:
        outputs[port - kLv2Output0] = static_cast<float*>(data);
        return;
    default:
        if (port >= kLv2FirstControl && port < kLv2PortCount) {
            controls[port - kLv2FirstControl] = static_cast<const float*>(data);
        }
        return;
    }
}

void Lv2Effect::run(uint32_t frameCount) {
    // A host must connect every port before it runs the plug-in; one that
    // did not gets silence from us rather than a crash.
    if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr ||
        outputs[1] == nullptr) {
        return;
    }
    for (const float* control : controls) {
        if (control == nullptr) {
            return;
        }
    }
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        engine.setValue(parameter, *controls[parameter]);
    }
    uint32_t done = 0;
    while (done < frameCount) {
        const uint32_t piece =
            frameCount - done < kLargestPiece ? frameCount - done : kLargestPiece;
        engine.process(inputs[0] + done, inputs[1] + done, outputs[0] + done, outputs[1] + done,
                       static_cast<int32_t>(piece));
        done += piece;
    }
}

}  // namespace ostrel
