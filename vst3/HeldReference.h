// A reference the plug-in keeps to one of the host's objects (its context,
// the component handler, the connected peer): taking a new one counts it
// before the old one is let go, so holding the same object again is safe.
#pragma once

#include "vst3api/Vst3Types.h"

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

// IConnectionPoint's connect and disconnect, for the one peer an object
// holds: connect takes a new peer in place of the old; disconnect lets go
// of the peer named, or of any with null.
template <typename Interface>
tresult connectPeer(Interface*& peer, Interface* other) {
    if (other == nullptr) {
        return kInvalidArgument;
    }
    holdReference(peer, other);
    return kResultOk;
}

template <typename Interface>
tresult disconnectPeer(Interface*& peer, Interface* other) {
    if (other == nullptr || other == peer) {
        dropReference(peer);
    }
    return kResultOk;
}

}  // namespace ostrel::vst3
