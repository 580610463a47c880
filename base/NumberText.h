// The number formats that parameter displays show. Hosts show these texts as
// they are, so every character is fixed: fixed-point numbers of at most
// eight characters whose digits are cut off, never rounded. Nothing here
// depends on the C locale.
#pragma once

#include <cstdint>

namespace ostrel {

// value as an eight-character fixed-point number, written with the bounded
// copy rules under limit: "NaN" for a NaN, "Huge!" beyond 99999999 (or
// -9999999), the integer alone when it fills the eight characters.
void formatFixedNumber(float value, char* text, int32_t limit);

// What a number too large for eight characters shows.
constexpr char kHugeText[] = "Huge!";

// What a level of zero or below shows in decibels.
constexpr char kMinusInfinityText[] = "-oo";

// value as a level in decibels, 20 * log10(value) in double precision,
// rounded once to single precision. Only for values above zero.
float decibelsOf(float value);

// value as a level in decibels: kMinusInfinityText for zero and below,
// otherwise decibelsOf(value) through formatFixedNumber.
void formatDecibels(float value, char* text, int32_t limit);

}  // namespace ostrel
