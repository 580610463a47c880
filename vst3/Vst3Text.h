// Texts between the effect's 8-bit ASCII and the interface's fields: UTF-16
// String128s and fixed 8-bit arrays, always NUL-terminated within their
// size, whatever the source's length.
#pragma once

#include <cstddef>

#include "vst3api/Vst3Types.h"

namespace ostrel::vst3 {

// Copies text into a field of capacity units, cutting it to capacity - 1.
void copyText(char8* field, size_t capacity, const char* text);
void copyText(char16* field, size_t capacity, const char* text);

// Copies a UTF-16 text of at most capacity - 1 units into text; false, with
// text left empty, for a null string, a unit outside ASCII or a text that
// does not fit. Reads no further than the terminator or limit units.
bool asciiOf(const char16* string, size_t limit, char* text, size_t capacity);

}  // namespace ostrel::vst3
