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

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "clap/ClapParameters.h"
#include "clapapi/ClapInterface.h"
#include "effect/EffectModel.h"
#include "effect/ParameterChange.h"

namespace ostrel::clap {

class ClapEventSource {
public:
    // A null list, or one without its functions, holds no event. Inline:
    // every call asks, and most calls have no event.
    explicit ClapEventSource(const clap_input_events* events)
        : events_(events), count_(0), position_(0) {
        if (events_ != nullptr && events_->size != nullptr && events_->get != nullptr) {
            const uint32_t count = events_->size(events_);
            count_ = count < kChangeLookupLimit ? count : kChangeLookupLimit;
        }
    }

    // The next change and true, or false when none is left. Inline, so
    // that a call's walk through its events is one function.
    bool next(ParameterChange& change) {
        while (position_ < count_) {
            const clap_event_header* event = events_->get(events_, position_++);
            if (event == nullptr) {
                continue;
            }
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(event);
            clap_event_header header;
            std::memcpy(&header, bytes, sizeof(header));
            if (header.space_id != CLAP_CORE_EVENT_SPACE_ID ||
                header.type != CLAP_EVENT_PARAM_VALUE ||
                header.size < sizeof(clap_event_param_value)) {
                continue;
            }
            clap_id id;
            double value;
            std::memcpy(&id, bytes + offsetof(clap_event_param_value, param_id), sizeof(id));
            std::memcpy(&value, bytes + offsetof(clap_event_param_value, value), sizeof(value));
            float held = 0.0f;
            bool on = false;
            if (id == kBypassId && bypassStateOf(value, on)) {
                change.frame = header.time;
                change.index = EffectModel::kBypassIndex;
                change.value = on ? 1.0f : 0.0f;
                return true;
            }
            if (!valueInRange(parameterIndexOf(id), value, held)) {
                continue;
            }
            change.frame = header.time;
            change.index = parameterIndexOf(id);
            change.value = held;
            return true;
        }
        return false;
    }

    // True when the list holds no event at all: the call has no change.
    bool empty() const { return count_ == 0; }
    // True when it holds exactly one, as a call with one automated change:
    // next then gives that change, if it is one.
    bool single() const { return count_ == 1; }

private:
    const clap_input_events* events_;
    uint32_t count_;
    uint32_t position_;
};

}  // namespace ostrel::clap
