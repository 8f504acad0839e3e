/*
 * Copies small ranges with one memcpy and larger ones in chunks that write disjoint parts, so they
 * need no locking.
 */
#include "strands/parallelCopy.h"

#include "strands/parallelFor.h"

#include <cstring>

namespace velloran {

void parallelCopy(void* destination, const void* source, std::size_t bytes) {
    constexpr std::size_t chunk = std::size_t{1} << 20;
    if (bytes <= chunk) {
        // Skipping memcpy lets an empty range have null pointers.
        if (bytes != 0)
            std::memcpy(destination, source, bytes);
        return;
    }
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    // Rounds up: 2.5 MiB makes three chunks, the last of 0.5 MiB.
    parallelFor(0, (bytes + chunk - 1) / chunk, [&](std::size_t k) {
        const std::size_t begin = k * chunk;
        const std::size_t size = bytes - begin < chunk ? bytes - begin : chunk;
        std::memcpy(to + begin, from + begin, size);
    });
}

} // namespace velloran
