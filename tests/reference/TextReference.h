// An independent reference for the texts a host reads: the bounded copy of a
// text, the eight-character fixed-point and decibel number formats, and the
// display text of each parameter. Written step by step from the formatting
// rules; it shares no code with the module.
#pragma once

#include <cstdint>
#include <string>

namespace reference {

// The text a bounded copy leaves: the first limit characters of text.
std::string cut(const std::string& text, int32_t limit);

// The limit + 1 bytes that a text written under limit occupies: its
// characters, then NUL bytes up to and including position limit.
std::string paddedBytes(const std::string& text, int32_t limit);

// The eight-character fixed-point format, cut to limit. It follows the steps
// literally: count c, integer digits right to left with the point, digits cut
// at the budget, fraction digits from fmod(v, 1) * 10^d, cut, never rounded.
// Only meaningful where those steps define the text: not for NaN, and not for
// positive values from 1e7 or negative ones from -1e6 (whose integer part does
// not fit the budget with a point); the tests pin those texts literally.
std::string floatText(float value, int32_t limit);

// The decibel format: "-oo" at or below zero, else 20 * log10(value) in
// double precision, rounded to single, in the format above.
std::string decibelText(float value, int32_t limit);

// The display text of parameter index (0 to 5) at a stored value: gains show
// the factor (value times 2) in decibels, shapes the value, the mix and wet
// amounts the value times 100, all products in single precision. Empty for
// any other index.
std::string parameterDisplay(int32_t index, float value);

}  // namespace reference
