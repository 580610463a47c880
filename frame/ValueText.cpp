// The number formats of parameter displays. Hosts show these texts as they
// are, so every character is fixed: eight-character fixed-point numbers whose
// digits are cut off, never rounded.
#include <cmath>

#include "frame/BaseEffect.h"
#include "base/BoundedText.h"

namespace {

constexpr int32_t kDigitBudget = 8;
constexpr double kPositiveLimit = 99999999.0;
constexpr double kNegativeLimit = 9999999.0;
constexpr int32_t kIntegerLimit = 100000000;
constexpr char kHugeText[] = "Huge!";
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

void AudioEffect::float2string(float value, char* text, int32_t maxLen) {
    double v = value;
    // Truncating a NaN to an integer is undefined; it gets a text of its own.
    if (std::isnan(v)) {
        boundedCopy(text, "NaN", maxLen);
        return;
    }
    bool negative = false;
    int32_t count = 0;
    if (v < 0.0) {
        negative = true;
        v = -v;
        count = 1;
        if (v > kNegativeLimit) {
            boundedCopy(text, kHugeText, maxLen);
            return;
        }
    } else if (v > kPositiveLimit) {
        boundedCopy(text, kHugeText, maxLen);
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
    boundedCopy(text, first, maxLen);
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
    boundedAppend(text, fraction, maxLen);
}

void AudioEffect::dB2string(float value, char* text, int32_t maxLen) {
    if (value <= 0.0f) {
        boundedCopy(text, "-oo", maxLen);
        return;
    }
    float2string(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text, maxLen);
}

void AudioEffect::Hz2string(float samples, char* text, int32_t maxLen) {
    const float rate = getSampleRate();
    if (samples == 0.0f) {
        float2string(0.0f, text, maxLen);
    } else {
        float2string(rate / samples, text, maxLen);
    }
}

void AudioEffect::ms2string(float samples, char* text, int32_t maxLen) {
    const double milliseconds = static_cast<double>(samples) * 1000.0;
    float2string(static_cast<float>(milliseconds / static_cast<double>(getSampleRate())), text,
                 maxLen);
}

void AudioEffect::int2string(int32_t value, char* text, int32_t maxLen) {
    // The place values start at 10^8, and negating the most negative integer
    // is undefined: ten-digit magnitudes are over range on both sides.
    if (value >= kIntegerLimit || value <= -1000000000) {
        boundedCopy(text, kHugeText, maxLen);
        return;
    }
    if (value < 0) {
        boundedCopy(text, "-", maxLen);
        value = -value;
    } else {
        boundedCopy(text, "", maxLen);
    }
    bool started = false;
    for (int32_t place = kIntegerLimit; place >= 1; place /= 10) {
        const int32_t digit = value / place;
        value %= place;
        if (started || digit > 0 || place == 1) {
            const char digitText[2] = {static_cast<char>('0' + digit), '\0'};
            boundedAppend(text, digitText, maxLen);
            started = true;
        }
    }
}
