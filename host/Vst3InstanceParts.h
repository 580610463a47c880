// What a host holds of one VST 3 plug-in instance: the component and its
// audio processor, the edit controller (an object of its own class, or the
// component itself), its unit info, and the two halves' connection points.
// connect() joins the halves as hosts do; takeDown() lets go of all of it
// in the opposite order of making.
#pragma once

#include "vst3api/Vst3Interfaces.h"

namespace ostrel::host {

struct Vst3InstanceParts {
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    vst3::IUnitInfo* units = nullptr;
    vst3::IConnectionPoint* processorConnection = nullptr;
    vst3::IConnectionPoint* controllerConnection = nullptr;

    // The interface iid of object, or null where it has none.
    template <typename Interface>
    static Interface* queried(vst3::FUnknown* object, const vst3::Tuid& iid) {
        void* answer = nullptr;
        if (object->queryInterface(iid.bytes, &answer) != vst3::kResultOk) {
            return nullptr;
        }
        return static_cast<Interface*>(answer);
    }

    // Both halves' connection points, each connected to the other:
    // kNoInterface where a half has none, else the first refusal or
    // kResultOk.
    vst3::tresult connect() {
        processorConnection =
            queried<vst3::IConnectionPoint>(component, vst3::kIConnectionPointIid);
        controllerConnection =
            queried<vst3::IConnectionPoint>(controller, vst3::kIConnectionPointIid);
        if (processorConnection == nullptr || controllerConnection == nullptr) {
            return vst3::kNoInterface;
        }
        const vst3::tresult toController = processorConnection->connect(controllerConnection);
        const vst3::tresult toProcessor = controllerConnection->connect(processorConnection);
        return toController != vst3::kResultOk ? toController : toProcessor;
    }

    // Disconnected, the component handler taken back, every interface
    // queried released, the controller terminated where it is an object of
    // its own, and the component terminated; each as far as it was made.
    void takeDown(bool separateController) {
        if (processorConnection != nullptr && controllerConnection != nullptr) {
            processorConnection->disconnect(controllerConnection);
            controllerConnection->disconnect(processorConnection);
        }
        if (controller != nullptr) {
            controller->setComponentHandler(nullptr);
        }
        for (vst3::FUnknown* held :
             {static_cast<vst3::FUnknown*>(processorConnection),
              static_cast<vst3::FUnknown*>(controllerConnection),
              static_cast<vst3::FUnknown*>(units), static_cast<vst3::FUnknown*>(processor)}) {
            if (held != nullptr) {
                held->release();
            }
        }
        if (controller != nullptr) {
            if (separateController) {
                controller->terminate();
            }
            controller->release();
        }
        if (component != nullptr) {
            component->terminate();
            component->release();
        }
        *this = Vst3InstanceParts{};
    }
};

}  // namespace ostrel::host
