// The saved blobs a damaged or foreign project file may hand back, each made
// from a good blob of this version: every format's state tests walk the one
// table and check what their plug-in does with each. Header only.
//
// The blob: "OSTR", the version (2) as a little-endian word, the six values
// as floats, the current program, four program names of 24 bytes each with
// their NUL, and (since version 2) a word of flags, bit 0 the bypass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/reference/FloatBits.h"

namespace testing_support {

constexpr size_t kStateVersionAt = 4;
constexpr size_t kStateValuesAt = 8;
constexpr size_t kStateProgramAt = 32;
constexpr size_t kStateNamesAt = 36;
constexpr size_t kStateNameField = 24;
constexpr size_t kStateFlagsAt = 132;
constexpr size_t kStateVersionOneSize = 132;
constexpr size_t kStateSizeOfThisVersion = 136;

inline void putWord(std::vector<uint8_t>& blob, size_t at, uint32_t word) {
    for (size_t byte = 0; byte < 4; ++byte) {
        blob[at + byte] = static_cast<uint8_t>(word >> (8 * byte));
    }
}

struct BadState {
    std::string name;
    std::vector<uint8_t> bytes;
    // A whole record of an earlier version, or of this one, with more bytes
    // after it: bad as a blob of its own, but a reader that takes the record
    // from a longer stream (VST 3's) reads the record and leaves the rest.
    bool recordThenMore;
};

// Every blob here is refused by a reader that takes the whole blob.
inline std::vector<BadState> badStates(const std::vector<uint8_t>& good) {
    std::vector<BadState> bad;
    auto add = [&bad](std::string name, std::vector<uint8_t> bytes, bool recordThenMore = false) {
        bad.push_back({std::move(name), std::move(bytes), recordThenMore});
    };
    add("empty", {});
    for (size_t length = 1; length < good.size(); ++length) {
        add("truncated to " + std::to_string(length),
            std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    add("one byte too long", longer, true);
    std::vector<uint8_t> twice = good;
    twice.insert(twice.end(), good.begin(), good.end());
    add("twice the blob", twice, true);
    add("all zeros", std::vector<uint8_t>(good.size(), 0));
    for (size_t byte = 0; byte < 4; ++byte) {
        std::vector<uint8_t> otherCase = good;
        otherCase[byte] ^= 0x20;
        add("magic byte " + std::to_string(byte) + " in the other case", otherCase);
        std::vector<uint8_t> otherLetter = good;
        otherLetter[byte] = static_cast<uint8_t>('X');
        add("magic byte " + std::to_string(byte) + " another letter", otherLetter);
    }
    // Unknown versions, at this version's size and at version 1's.
    for (uint32_t version : {0u, 3u, 0x100u, 0x01000000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> wrong = good;
        putWord(wrong, kStateVersionAt, version);
        add("version " + std::to_string(version), wrong);
        wrong.resize(kStateVersionOneSize);
        add("version " + std::to_string(version) + " at version 1's size", wrong);
    }
    for (size_t index = 0; index < 6; ++index) {
        for (uint32_t notFinite :
             {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x7F800000u, 0xFF800000u}) {
            std::vector<uint8_t> wrong = good;
            putWord(wrong, kStateValuesAt + 4 * index, notFinite);
            add("value " + std::to_string(index) + " not finite " +
                    reference::hexBits(reference::floatOf(notFinite)),
                wrong);
        }
    }
    for (uint32_t program : {4u, 0xFFFFFFFFu, 0x80000000u}) {
        std::vector<uint8_t> wrong = good;
        putWord(wrong, kStateProgramAt, program);
        add("program " + std::to_string(static_cast<int32_t>(program)), wrong);
    }
    for (size_t program = 0; program < 4; ++program) {
        for (char fill : {'x', 'A'}) {
            std::vector<uint8_t> wrong = good;
            std::memset(&wrong[kStateNamesAt + kStateNameField * program], fill, kStateNameField);
            add("name " + std::to_string(program) + " without its end, of " + std::string(1, fill),
                wrong);
        }
    }
    for (uint32_t flags : {2u, 3u, 0x80000000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> wrong = good;
        putWord(wrong, kStateFlagsAt, flags);
        add("flags " + std::to_string(flags), wrong);
    }
    std::vector<uint8_t> versionOneSized = good;
    putWord(versionOneSized, kStateVersionAt, 1);
    add("version 1 at version 2's size", versionOneSized, true);
    std::vector<uint8_t> versionTwoShort = good;
    versionTwoShort.resize(kStateVersionOneSize);
    add("version 2 at version 1's size", versionTwoShort);
    return bad;
}

}  // namespace testing_support
