/*
 * Turns a host's event list into parameter changes, one per call, passing over entries that are
 * none. The position stays in the object, so each call resumes after the last entry read.
 */
#include "clap/ClapEventSource.h"

#include <cstddef>
#include <cstring>

#include "clap/ClapParameters.h"
#include "effect/EffectModel.h"

namespace ostrel::clap {

bool ClapEventSource::next(ParameterChange& change) {
    while (position_ < count_) {
        // Advancing before the checks keeps a skipped entry from being read again.
        const clap::clap_event_header* event = events_->get(events_, position_++);
        if (event == nullptr) {
            continue;
        }
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(event);
        clap::clap_event_header header;
        std::memcpy(&header, bytes, sizeof(header));
        // The size is tested before param_id and value are read, as both lie past the header.
        if (header.space_id != clap::CLAP_CORE_EVENT_SPACE_ID ||
            header.type != clap::CLAP_EVENT_PARAM_VALUE ||
            header.size < sizeof(clap::clap_event_param_value)) {
            continue;
        }
        clap::clap_id id;
        double value;
        std::memcpy(&id, bytes + offsetof(clap::clap_event_param_value, param_id), sizeof(id));
        std::memcpy(&value, bytes + offsetof(clap::clap_event_param_value, value), sizeof(value));
        float held = 0.0f;
        bool on = false;
        // A value of 0.7 gives 0, 1.0 gives 1; a NaN falls through, where parameterIndexOf turns
        // ID 6 into -1.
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

}  // namespace ostrel::clap
