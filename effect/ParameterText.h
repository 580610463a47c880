// Every parameter's display text, and the way back from such a text to a
// value. Formats show these texts to the user as they are: the VST 2 display,
// a CLAP host's value text and a VST 3 controller's string are all this one.
// Neither direction depends on the C locale: the decimal separator is always
// a point, whatever the host set.
#pragma once

#include <cstdint>

#include "effect/TextLimits.h"

namespace ostrel {

// Writes the display text of parameter index at normalised value into text,
// which receives exactly kParameterTextLimit + 1 bytes (the bounded copy
// rules). An index out of range writes nothing and answers false.
bool formatParameterText(int32_t index, float value, char* text);

// Reads a text as formatParameterText writes it, optionally surrounded by
// blanks and followed by the parameter's label, and finds the value whose
// display is that text. A text that shows a number no value displays as
// gives the nearest value. Answers false, and leaves value alone, for an
// index out of range, a null text, or a text that is no number in the
// parameter's format ("Huge!", "NaN", letters, an empty text).
bool parseParameterText(int32_t index, const char* text, float& value);

// The bypass switch of the formats that offer one: its name and the texts
// of its two states.
constexpr const char* kBypassName = "Bypass";
inline const char* bypassText(bool on) { return on ? "On" : "Off"; }
// "On" or "Off" as bypassText writes them; false, on left alone, for any
// other text.
bool parseBypassText(const char* text, bool& on);

}  // namespace ostrel
