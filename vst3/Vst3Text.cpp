/*
 * Converts text between plain 8-bit strings and fixed-size fields. Both copyText overloads run one
 * template, which cuts long text and writes a terminator; asciiOf goes the other way and rejects
 * what it cannot carry over whole.
 */
#include "vst3/Vst3Text.h"

namespace ostrel::vst3 {

namespace {

template <typename Unit>
void copyInto(Unit* field, size_t capacity, const char* text) {
    if (field == nullptr || capacity == 0) {
        return;
    }
    size_t length = 0;
    if (text != nullptr) {
        // Testing length + 1 keeps one unit for the NUL: with capacity 4, "stereo" becomes "ste".
        for (; length + 1 < capacity && text[length] != '\0'; ++length) {
            // Going through unsigned char stops a signed char from sign-extending: byte 0xE9
            // becomes 0x00E9, not 0xFFE9.
            field[length] = static_cast<Unit>(static_cast<unsigned char>(text[length]));
        }
    }
    field[length] = 0;
}

}  // namespace

void copyText(char8* field, size_t capacity, const char* text) { copyInto(field, capacity, text); }

void copyText(char16* field, size_t capacity, const char* text) { copyInto(field, capacity, text); }

bool asciiOf(const char16* string, size_t limit, char* text, size_t capacity) {
    if (text == nullptr || capacity == 0) {
        return false;
    }
    text[0] = '\0';
    if (string == nullptr) {
        return false;
    }
    for (size_t index = 0; index < limit; ++index) {
        const char16 unit = string[index];
        if (unit == 0) {
            text[index] = '\0';
            return true;
        }
        // The terminator is tested first, so with capacity 4 "abc" fits and "abcd" fails at index
        // 3.
        if (unit > 0x7F || index + 1 >= capacity) {
            text[0] = '\0';
            return false;
        }
        text[index] = static_cast<char>(unit);
    }
    text[0] = '\0';
    return false;
}

}  // namespace ostrel::vst3
