/*
 * Folds bytes into the running state one by one, so splitting data across calls leaves the
 * checksum unchanged.
 */
#include "tests/identity_reference.h"

namespace identity_reference {

void Checksum::addBytes(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        state_ ^= bytes[i];
        state_ *= 0x100000001b3ull;
    }
}

}  // namespace identity_reference
