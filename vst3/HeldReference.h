// A reference the plug-in keeps to one of the host's objects (its context,
// the component handler, the connected peer): taking a new one counts it
// before the old one is let go, so holding the same object again is safe.
#pragma once

namespace ostrel::vst3 {

template <typename Interface>
void holdReference(Interface*& held, Interface* next) {
    if (next != nullptr) {
        next->addRef();
    }
    if (held != nullptr) {
        held->release();
    }
    held = next;
}

template <typename Interface>
void dropReference(Interface*& held) {
    holdReference(held, static_cast<Interface*>(nullptr));
}

}  // namespace ostrel::vst3
