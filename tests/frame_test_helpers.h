// Helpers shared by the frame tests: an independent reference for the
// display number formats, written from the formatting steps and never calling
// the module's code; caller buffers with a guard pattern; byte views of texts.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace frame_test {

// The text a bounded copy leaves: the first limit characters of text.
inline std::string cut(const std::string& text, int32_t limit) {
    return text.substr(0, static_cast<size_t>(limit));
}

// The limit + 1 bytes that a text written under limit occupies: its
// characters, then NUL bytes up to and including position limit.
inline std::string paddedBytes(const std::string& text, int32_t limit) {
    std::string bytes = cut(text, limit);
    bytes.resize(static_cast<size_t>(limit) + 1, '\0');
    return bytes;
}

// Reference of the eight-character fixed-point format. It follows the steps
// literally: count c, integer digits right to left with the point, digits cut
// at the budget, fraction digits from fmod(v, 1) * 10^d, cut, never rounded.
// Only meaningful where those steps define the text: not for NaN, and not for
// positive values from 1e7 or negative ones from -1e6 (whose integer part does
// not fit the budget with a point); the tests pin those texts literally.
inline std::string referenceFloatText(float value, int32_t limit) {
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
    double n = std::floor(v);
    integer.insert(integer.begin(), static_cast<char>('0' + static_cast<int>(std::fmod(n, 10.0))));
    n = n / 10.0;
    ++c;
    while (n >= 1.0 && c < 8) {
        integer.insert(integer.begin(),
                       static_cast<char>('0' + static_cast<int>(std::fmod(n, 10.0))));
        n = n / 10.0;
        ++c;
    }
    if (minus) {
        integer.insert(integer.begin(), '-');
    }
    std::string text = cut(integer, limit);
    if (c >= 8) {
        return text;
    }
    const int d = 8 - c;
    double f = std::fmod(v, 1.0) * std::pow(10.0, d);
    std::string fraction(static_cast<size_t>(d), '0');
    for (int position = d - 1; position >= 0; --position) {
        if (f > 0.0) {
            fraction[static_cast<size_t>(position)] =
                static_cast<char>('0' + static_cast<int>(std::fmod(f, 10.0)));
            f = f / 10.0;
        }
    }
    return cut(text + fraction, limit);
}

// Reference of the decibel format: "-oo" at or below zero, else
// 20 * log10(value) in double precision, rounded to single, as above.
inline std::string referenceDecibelText(float value, int32_t limit) {
    if (value <= 0.0f) {
        return cut("-oo", limit);
    }
    const auto decibels = static_cast<float>(20.0 * std::log10(static_cast<double>(value)));
    return referenceFloatText(decibels, limit);
}

inline uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float floatFromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Bytes shown with C escapes, so a failure message shows NULs and guards.
inline std::string escaped(const std::string& bytes) {
    std::ostringstream out;
    for (char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out << static_cast<char>(byte);
        } else {
            static const char digits[] = "0123456789abcdef";
            out << "\\x" << digits[byte >> 4] << digits[byte & 0xF];
        }
    }
    return out.str();
}

// A caller's buffer filled with a guard pattern: 0xA5 bytes and a final NUL,
// so that a module that reads it as a text still finds an end.
class GuardedBuffer {
public:
    static constexpr unsigned char kGuard = 0xA5;

    explicit GuardedBuffer(size_t size = 160) : bytes_(size) { refill(); }

    void refill() {
        for (size_t i = 0; i < bytes_.size(); ++i) {
            bytes_[i] = guardAt(i);
        }
    }
    char* data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

    // The first count bytes, as they are.
    std::string bytes(size_t count) const { return std::string(bytes_.data(), count); }
    // The text up to its first NUL.
    std::string text() const {
        return std::string(bytes_.data(), strnlen(bytes_.data(), bytes_.size()));
    }

    // True when every byte from position first on still holds the pattern.
    bool untouchedFrom(size_t first) const {
        for (size_t i = first; i < bytes_.size(); ++i) {
            if (bytes_[i] != guardAt(i)) {
                return false;
            }
        }
        return true;
    }
    bool untouched() const { return untouchedFrom(0); }

private:
    char guardAt(size_t i) const {
        return i + 1 == bytes_.size() ? '\0' : static_cast<char>(kGuard);
    }
    std::vector<char> bytes_;
};

}  // namespace frame_test
