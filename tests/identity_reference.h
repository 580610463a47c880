// What the identity tests reduce their transcripts to: a checksum that the
// test stores, recomputed from the reference on every platform. The texts and
// samples themselves come from the references in tests/reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace identity_reference {

// FNV-1a, 64 bits, over bytes: the checksum of a transcript or of samples.
class Checksum {
public:
    void addBytes(const void* data, size_t size);
    void addText(const std::string& text) { addBytes(text.data(), text.size()); }
    uint64_t value() const { return state_; }

private:
    uint64_t state_ = 0xcbf29ce484222325ull;
};

}  // namespace identity_reference
