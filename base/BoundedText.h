// Every text the module hands to a host goes through these two: they never
// write past position limit and always leave the text terminated.
#pragma once

#include <cstdint>

// Copies at most limit characters of source, fills the rest of the first
// limit bytes with NUL and writes a NUL at position limit: exactly limit + 1
// bytes. A negative limit, or a null destination or source, writes nothing.
void boundedCopy(char* destination, const char* source, int32_t limit);

// Appends source to the text in destination until the whole text holds limit
// characters, then terminates it and writes a NUL at position limit. Bytes
// past position limit are neither read nor written. A negative limit, or a
// null destination or source, writes nothing.
void boundedAppend(char* destination, const char* source, int32_t limit);
