/*
 * Builds expected texts step by step, so that tests can compare them with what a host is shown. A
 * parameter's stored value is first scaled, then turned into decibels or left linear, and both
 * routes end in the same fixed-point formatter. The functions keep no state.
 */
#include "tests/reference/TextReference.h"

#include <cmath>

namespace reference {

namespace {

constexpr int32_t kDisplayLimit = 8;

char digitOf(double value) { return static_cast<char>('0' + static_cast<int>(value)); }

}  // namespace

std::string cut(const std::string& text, int32_t limit) {
    return text.substr(0, static_cast<size_t>(limit));
}

std::string paddedBytes(const std::string& text, int32_t limit) {
    std::string bytes = cut(text, limit);
    bytes.resize(static_cast<size_t>(limit) + 1, '\0');
    return bytes;
}

std::string floatText(float value, int32_t limit) {
    double v = value;
    int c = 0;
    bool minus = false;
    if (v < 0.0) {
        minus = true;
        v = -v;
        c = 1;
        if (v > 9999999.0) {
            return cut("Huge!", limit);
        }
    } else if (v > 99999999.0) {
        return cut("Huge!", limit);
    }
    std::string integer = ".";
    ++c;
    // Only the first digit needs the floor: later divisions leave a fraction in n, which digitOf
    // drops. For 12, fmod gives 2, n becomes 1.2, and the next digit is 1.
    double n = std::floor(v);
    integer.insert(integer.begin(), digitOf(std::fmod(n, 10.0)));
    n = n / 10.0;
    ++c;
    while (n >= 1.0 && c < 8) {
        integer.insert(integer.begin(), digitOf(std::fmod(n, 10.0)));
        n = n / 10.0;
        ++c;
    }
    if (minus) {
        integer.insert(integer.begin(), '-');
    }
    std::string text = cut(integer, limit);
    // The budget is spent, so the text ends at the point: 1234567 gives "1234567.".
    if (c >= 8) {
        return text;
    }
    // The sign, the point and the integer digits are already counted. For -1.5, c is 3, so d is 5,
    // f is 50000 and the text is "-1.50000".
    const int d = 8 - c;
    double f = std::fmod(v, 1.0) * std::pow(10.0, d);
    std::string fraction(static_cast<size_t>(d), '0');
    for (int position = d - 1; position >= 0; --position) {
        if (f > 0.0) {
            fraction[static_cast<size_t>(position)] = digitOf(std::fmod(f, 10.0));
            f = f / 10.0;
        }
    }
    return cut(text + fraction, limit);
}

std::string decibelText(float value, int32_t limit) {
    if (value <= 0.0f) {
        return cut("-oo", limit);
    }
    const auto decibels = static_cast<float>(20.0 * std::log10(static_cast<double>(value)));
    return floatText(decibels, limit);
}

std::string parameterDisplay(int32_t index, float value) {
    switch (index) {
    case 0:
    case 5:
        return decibelText(value * 2.0f, kDisplayLimit);
    case 1:
    case 2:
        return floatText(value, kDisplayLimit);
    case 3:
    case 4:
        return floatText(value * 100.0f, kDisplayLimit);
    default:
        return "";
    }
}

}  // namespace reference
