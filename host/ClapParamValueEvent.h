// A CLAP PARAM_VALUE event as a host sends one: for a parameter ID at a
// frame, meant for every note, channel and key, and for the port given
// (-1: every port).
#pragma once

#include <cstdint>

#include "clapapi/ClapInterface.h"

namespace ostrel::host {

inline clap::clap_event_param_value clapParamValueEvent(uint32_t time, clap::clap_id id,
                                                        double value, int16_t portIndex = -1) {
    const clap::clap_event_header header{sizeof(clap::clap_event_param_value), time,
                                         clap::CLAP_CORE_EVENT_SPACE_ID,
                                         clap::CLAP_EVENT_PARAM_VALUE, 0};
    return {header, id, nullptr, -1, portIndex, -1, -1, value};
}

}  // namespace ostrel::host
