// A VST 2 four-character code (a unique ID, the descriptor's magic) as the
// text it spells, most significant byte first; a byte that is no printable
// ASCII character shows as '?'.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::host {

inline std::string fourCharacterText(int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

}  // namespace ostrel::host
