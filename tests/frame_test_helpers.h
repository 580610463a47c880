// Helpers shared by the frame tests: caller buffers with a guard pattern and
// byte views of texts. The reference number formats and a float's bits are in
// tests/reference.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace frame_test {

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
