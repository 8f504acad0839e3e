#pragma once

#include "strands/parallelFor.h"

#include <cstdint>

namespace velloran::detail {

// Strands per task of the per-strand display loops.
inline constexpr uint64_t strandChunk = 1024;

// Calls body(b, e) for disjoint strand ranges covering [first, end): inline when the range is
// not longer than `grain`, else on the pool in chunks of the grain.
template <class Body>
void forStrandChunks(uint64_t first, uint64_t end, const Body& body, uint64_t grain = strandChunk) {
    if (first >= end)
        return;
    if (end - first <= grain) {
        body(first, end);
        return;
    }
    parallelRange(
        first, end, grain,
        [](const void* ctx, std::size_t b, std::size_t e) {
            (*static_cast<const Body*>(ctx))(b, e);
        },
        &body);
}

} // namespace velloran::detail
