#include "lv2/Lv2Effect.h"

#include <limits>

namespace ostrel::lv2 {

Lv2Effect::Lv2Effect() : inputs{nullptr, nullptr}, outputs{nullptr, nullptr}, controls{} {
    // No value applied yet: the first run sets all six.
    for (float& value : applied) {
        value = std::numeric_limits<float>::quiet_NaN();
    }
}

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
    // did not gets nothing processed from us rather than a crash. The engine
    // checks the audio ports itself.
    for (const float* control : controls) {
        if (control == nullptr) {
            return;
        }
    }
    // The ports declare 0 to 1: a value beyond is held to it, and a NaN
    // leaves the parameter as the last run had it. Only a value that differs
    // from the one stored is set: the same value gives the same coefficient,
    // and most runs change nothing.
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        float held = 0.0f;
        if (valueInRange(parameter, *controls[parameter], held) && !(held == applied[parameter])) {
            model.setParameter(parameter, held);
            applied[parameter] = held;
        }
    }
    // A run longer than the engine counts is cut into pieces whose blocks
    // fall where they would in one call.
    model.process(inputs, outputs, frameCount);
}

}  // namespace ostrel::lv2
