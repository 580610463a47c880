#include "base/NumberText.h"

#include <cmath>

#include "base/BoundedText.h"

namespace ostrel {

namespace {

constexpr int32_t kDigitBudget = 8;
constexpr double kPositiveLimit = 99999999.0;
constexpr double kNegativeLimit = 9999999.0;
// Exact powers of ten for the fraction digits: every one is a whole number
// below 2^53, so each is exactly representable in double precision.
constexpr double kPowersOfTen[kDigitBudget + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

char digitOf(double value) { return static_cast<char>('0' + static_cast<int>(value)); }

// Integer part of v, which already carries count characters (the minus sign),
// built from right to left; digits stop when the budget is used up. Returns
// the first character of the text inside scratch.
char* integerDigits(double v, bool withPoint, char* scratchEnd, int32_t& count) {
    char* first = scratchEnd;
    *first = '\0';
    if (withPoint) {
        *--first = '.';
        ++count;
    }
    double n = std::floor(v);
    *--first = digitOf(std::fmod(n, 10.0));
    n /= 10.0;
    ++count;
    while (n >= 1.0 && count < kDigitBudget) {
        *--first = digitOf(std::fmod(n, 10.0));
        n /= 10.0;
        ++count;
    }
    return first;
}

}  // namespace

void formatFixedNumber(float value, char* text, int32_t limit) {
    double v = value;
    // Truncating a NaN to an integer is undefined; it gets a text of its own.
    if (std::isnan(v)) {
        boundedCopy(text, "NaN", limit);
        return;
    }
    bool negative = false;
    int32_t count = 0;
    if (v < 0.0) {
        negative = true;
        v = -v;
        count = 1;
        if (v > kNegativeLimit) {
            boundedCopy(text, kHugeText, limit);
            return;
        }
    } else if (v > kPositiveLimit) {
        boundedCopy(text, kHugeText, limit);
        return;
    }

    char scratch[32];
    char* const scratchEnd = scratch + sizeof(scratch) - 1;
    // Values whose integer part fills the whole budget (eight digits, or a
    // sign and seven) are shown as that integer without a point; the point
    // would push their leading digit out of the text.
    const bool integerOnly = negative ? v >= 1000000.0 : v >= 10000000.0;
    char* first = integerDigits(v, !integerOnly, scratchEnd, count);
    if (negative) {
        *--first = '-';
    }
    boundedCopy(text, first, limit);
    if (integerOnly || count >= kDigitBudget) {
        return;
    }

    const int32_t fractionDigits = kDigitBudget - count;
    double f = std::fmod(v, 1.0) * kPowersOfTen[fractionDigits];
    char fraction[kDigitBudget + 1];
    fraction[fractionDigits] = '\0';
    for (int32_t position = fractionDigits - 1; position >= 0; --position) {
        if (f <= 0.0) {
            fraction[position] = '0';
        } else {
            fraction[position] = digitOf(std::fmod(f, 10.0));
            f /= 10.0;
        }
    }
    boundedAppend(text, fraction, limit);
}

float decibelsOf(float value) {
    return static_cast<float>(20.0 * std::log10(static_cast<double>(value)));
}

void formatDecibels(float value, char* text, int32_t limit) {
    if (value <= 0.0f) {
        boundedCopy(text, kMinusInfinityText, limit);
        return;
    }
    formatFixedNumber(decibelsOf(value), text, limit);
}

}  // namespace ostrel
