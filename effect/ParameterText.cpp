#include "effect/ParameterText.h"

#include <cmath>
#include <cstring>

#include "base/NumberText.h"
#include "effect/ParameterTable.h"

namespace ostrel {

namespace {

constexpr int32_t kTextBytes = kParameterTextLimit + 1;
// Exact in double precision, each one.
constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A plain decimal number: an optional sign, digits with at most one point
// and at least one digit. No exponent, no locale. The digits are gathered
// as an integer and scaled by one exact power of ten, so a text of up to
// nineteen digits is read with a single rounding.
bool readDecimal(const char*& cursor, double& number) {
    const char* p = cursor;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint64_t digits = 0;
    int32_t significant = 0;
    int32_t scale = 0;  // power of ten the digits are to be multiplied by
    bool sawDigit = false;
    bool sawPoint = false;
    for (;; ++p) {
        if (*p == '.' && !sawPoint) {
            sawPoint = true;
            continue;
        }
        if (*p < '0' || *p > '9') {
            break;
        }
        sawDigit = true;
        if (significant < 19) {
            digits = digits * 10u + static_cast<uint64_t>(*p - '0');
            if (digits != 0) {
                ++significant;
            }
            if (sawPoint) {
                --scale;
            }
        } else if (!sawPoint) {
            ++scale;
        }
    }
    if (!sawDigit || scale > 22 || scale < -22) {
        return false;
    }
    const double magnitude = scale < 0 ? static_cast<double>(digits) / kPowersOfTen[-scale]
                                       : static_cast<double>(digits) * kPowersOfTen[scale];
    number = negative ? -magnitude : magnitude;
    cursor = p;
    return true;
}

// Texts are ordered by the number they show; "-0.00000", which small
// negative values show, comes just before "0.000000".
double orderOf(double number) {
    return number == 0.0 && std::signbit(number) ? -4.9406564584124654e-324 : number;
}

// The number a display text shows, in the order above: -infinity for "-oo",
// +-infinity for "Huge!" on the side of the value, NaN for anything else
// that is no number.
double shownNumber(int32_t index, float value) {
    char text[kTextBytes];
    formatParameterText(index, value, text);
    if (std::strcmp(text, kMinusInfinityText) == 0) {
        return -HUGE_VAL;
    }
    if (std::strcmp(text, kHugeText) == 0) {
        return value < 0.0f ? -HUGE_VAL : HUGE_VAL;
    }
    const char* cursor = text;
    double number = 0.0;
    return readDecimal(cursor, number) ? orderOf(number) : NAN;
}

// Floats in their numerical order as integers, -largest to +largest; -0
// and +0 are one position.
int64_t positionOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const int64_t magnitude = static_cast<int64_t>(bits & 0x7FFFFFFFu);
    return (bits & 0x80000000u) != 0 ? -magnitude : magnitude;
}

float floatAt(int64_t position) {
    const uint32_t bits = position < 0 ? static_cast<uint32_t>(-position) | 0x80000000u
                                       : static_cast<uint32_t>(position);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The shown number grows with the value (or stays), for every format: the
// digits are cut towards zero, which keeps the order. So the values that
// show a number form one run of floats, found by bisection over all of them.
float valueShowing(int32_t index, double number) {
    constexpr float kLargest = 3.40282347e38f;
    int64_t low = positionOf(-kLargest);
    int64_t high = positionOf(kLargest);
    // The first float that shows number or more.
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (shownNumber(index, floatAt(middle)) >= number) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const float first = floatAt(low);
    if (shownNumber(index, first) == number || low == positionOf(-kLargest)) {
        return first;
    }
    // Between two shown numbers: the nearer one.
    const float before = floatAt(low - 1);
    const double above = shownNumber(index, first) - number;
    const double below = number - shownNumber(index, before);
    return below < above ? before : first;
}

}  // namespace

bool formatParameterText(int32_t index, float value, char* text) {
    if (!isParameter(index)) {
        return false;
    }
    const ParameterDescription& parameter = kParameterTable[index];
    switch (parameter.display) {
    case DisplayFormat::coefficientInDecibels:
        formatDecibels(coefficientOf(parameter.mapping, value), text, kParameterTextLimit);
        break;
    case DisplayFormat::value:
        formatFixedNumber(value, text, kParameterTextLimit);
        break;
    case DisplayFormat::valueAsPercent:
        formatFixedNumber(value * 100.0f, text, kParameterTextLimit);
        break;
    }
    return true;
}

bool parseParameterText(int32_t index, const char* text, float& value) {
    if (!isParameter(index) || text == nullptr) {
        return false;
    }
    const ParameterDescription& parameter = kParameterTable[index];
    const char* cursor = text;
    while (isBlank(*cursor)) {
        ++cursor;
    }
    double number = 0.0;
    bool minusInfinity = false;
    const size_t minusInfinityLength = sizeof(kMinusInfinityText) - 1;
    if (parameter.display == DisplayFormat::coefficientInDecibels &&
        std::strncmp(cursor, kMinusInfinityText, minusInfinityLength) == 0) {
        minusInfinity = true;
        cursor += minusInfinityLength;
    } else if (!readDecimal(cursor, number)) {
        return false;
    }
    while (isBlank(*cursor)) {
        ++cursor;
    }
    const size_t labelLength = std::strlen(parameter.label);
    if (labelLength > 0 && std::strncmp(cursor, parameter.label, labelLength) == 0) {
        cursor += labelLength;
        while (isBlank(*cursor)) {
            ++cursor;
        }
    }
    if (*cursor != '\0') {
        return false;
    }
    // Silence shows "-oo" for every value of zero and below; zero is the one
    // in range.
    value = minusInfinity ? 0.0f : valueShowing(index, orderOf(number));
    return true;
}

bool parseBypassText(const char* text, bool& on) {
    if (text == nullptr) {
        return false;
    }
    const bool off = std::strcmp(text, bypassText(false)) == 0;
    if (!off && std::strcmp(text, bypassText(true)) != 0) {
        return false;
    }
    on = !off;
    return true;
}

}  // namespace ostrel
