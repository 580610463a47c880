// Time-stamped parameter changes, as formats with sample-accurate automation
// deliver them with a call's audio.
#pragma once

#include <cstdint>

namespace ostrel {

// Parameter index takes value from frame on: before the call's frame
// `frame`, after the frame before it.
struct ParameterChange {
    uint32_t frame;
    int32_t index;
    float value;
};

// A format's change reader translates its host's events into these, in
// the order the format delivers them (the order of their frames), and hands
// them to CallWithChanges; reading allocates nothing and takes no lock.
//
// The most entries a change reader asks its host for in one call: events,
// queues' points. Hosts send a few changes per parameter and call; a broken
// one that reports absurd counts costs the audio thread a bounded time
// (well under a millisecond) instead of seconds, and what lies beyond the
// bound is not read.
constexpr uint32_t kChangeLookupLimit = 1u << 16;

}  // namespace ostrel
