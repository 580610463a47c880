// A CLAP input event list read as the model's parameter changes. Events are
// read field by field with memcpy from where the list puts them: a list that
// packs events back to back may hand over a parameter event on a four-byte
// boundary. Only core-space PARAM_VALUE events for one of the six IDs are
// changes, their values held into the parameter's range, and the bypass's
// become the model's bypass change; every other event,
// one too short for its type, and a value that is no number are passed
// over, and no list is read beyond kChangeLookupLimit entries. Reading
// allocates nothing and takes no lock.
#pragma once

#include <cstdint>

#include "clapapi/ClapInterface.h"
#include "effect/ParameterChange.h"

namespace ostrel::clap {

class ClapEventSource {
public:
    // A null list, or one without its functions, holds no event. Inline:
    // every call asks, and most calls have no event.
    explicit ClapEventSource(const clap::clap_input_events* events)
        : events_(events), count_(0), position_(0) {
        if (events_ != nullptr && events_->size != nullptr && events_->get != nullptr) {
            const uint32_t count = events_->size(events_);
            count_ = count < kChangeLookupLimit ? count : kChangeLookupLimit;
        }
    }

    // The next change and true, or false when none is left.
    bool next(ParameterChange& change);

    // True when the list holds no event at all: the call has no change.
    bool empty() const { return count_ == 0; }

private:
    const clap::clap_input_events* events_;
    uint32_t count_;
    uint32_t position_;
};

}  // namespace ostrel::clap
