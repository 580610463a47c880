/*
 * Fills and extends text buffers of limit + 1 bytes; boundedAppend finds the end of the text by
 * its first NUL, or takes it as full at limit.
 */
#include "base/BoundedText.h"

void boundedCopy(char* destination, const char* source, int32_t limit) {
    if (destination == nullptr || source == nullptr || limit < 0) {
        return;
    }
    int32_t position = 0;
    while (position < limit && source[position] != '\0') {
        destination[position] = source[position];
        ++position;
    }
    while (position < limit) {
        destination[position++] = '\0';
    }
    destination[limit] = '\0';
}

void boundedAppend(char* destination, const char* source, int32_t limit) {
    if (destination == nullptr || source == nullptr || limit < 0) {
        return;
    }
    int32_t length = 0;
    while (length < limit && destination[length] != '\0') {
        ++length;
    }
    while (length < limit && *source != '\0') {
        destination[length++] = *source++;
    }
    // With limit 4, "ab" plus "cdef" stops at "abcd" and both writes land on position 4; "ab" plus
    // "c" writes positions 3 and 4.
    destination[length] = '\0';
    destination[limit] = '\0';
}
