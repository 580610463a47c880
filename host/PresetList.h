// The presets a host has listed for a plug-in, in their order, and the one
// it chose last (-1: none yet), for the formats whose programs are presets
// the host loads (CLAP, LV2). A preset has at least a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::host {

template <typename Preset>
struct PresetList {
    std::vector<Preset> entries;
    int32_t current = -1;

    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const Preset& preset : entries) {
            all.push_back(preset.name);
        }
        return all;
    }
    // The preset at index, or null where there is none.
    const Preset* at(int32_t index) const {
        const bool listed = index >= 0 && static_cast<size_t>(index) < entries.size();
        return listed ? &entries[static_cast<size_t>(index)] : nullptr;
    }
};

}  // namespace ostrel::host
