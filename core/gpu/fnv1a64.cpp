/*
 * Folds bytes into a running 64-bit hash.
 */
#include "gpu/fnv1a64.h"

namespace velloran::gpu {

uint64_t fnv1a64(std::string_view bytes, uint64_t hash) {
    for (const char c : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the hash's upper bits.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace velloran::gpu
