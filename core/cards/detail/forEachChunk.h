#pragma once

#include "strands/parallelFor.h"

#include <cstddef>

namespace velloran::detail {

// Calls body(b, e) for disjoint chunks covering [begin, end): on the calling thread in one call
// when the range holds no more than `grain` items (0 counts as 1), else through parallelRange.
// Lets a task keep its scratch for the whole chunk.
template <class Body>
void forEachChunk(std::size_t begin, std::size_t end, std::size_t grain, const Body& body) {
    if (begin >= end)
        return;
    const std::size_t g = grain == 0 ? 1 : grain;
    if (end - begin <= g) {
        body(begin, end);
        return;
    }
    parallelRange(
        begin, end, g,
        [](const void* ctx, std::size_t b, std::size_t e) {
            (*static_cast<const Body*>(ctx))(b, e);
        },
        &body);
}

} // namespace velloran::detail
