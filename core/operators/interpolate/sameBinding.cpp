/*
 * Compares two guides, or one strand's entries in two bindings, and stops at the first difference.
 * Floats are compared by their bits, so a recomputed value that is merely close counts as changed.
 */
#include "operators/interpolate/sameBinding.h"

#include "guides/Guide.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/entryValues.h"
#include "operators/interpolate/sameBits.h"

#include <array>

namespace velloran {

bool sameGuide(const Guide& a, const Guide& b) {
    // The attribute counts are compared here because the loops below test only a's iterator for
    // its end; with equal counts, b's cannot run past its own.
    if (a.id != b.id || !sameBytes(a.points, b.points) || !sameBits(a.root.u, b.root.u) ||
        !sameBits(a.root.v, b.root.v) || a.root.face != b.root.face ||
        a.attributes.size() != b.attributes.size() ||
        a.pointAttributes.size() != b.pointAttributes.size())
        return false;
    for (auto x = a.attributes.begin(), y = b.attributes.begin(); x != a.attributes.end(); ++x, ++y)
        if (x->first != y->first || !sameBits(x->second, y->second))
            return false;
    for (auto x = a.pointAttributes.begin(), y = b.pointAttributes.begin();
         x != a.pointAttributes.end(); ++x, ++y)
        if (x->first != y->first || !sameBytes(x->second, y->second))
            return false;
    return true;
}

bool sameStrandBinding(const Binding& a, const Binding& b, std::size_t strand) {
    const BindingChunk& x = *a.chunks[strand / bindingChunkSize];
    const BindingChunk& y = *b.chunks[strand / bindingChunkSize];
    const std::size_t s = strand % bindingChunkSize;
    // Offsets are positions within a chunk and shift when an earlier strand gains or loses
    // entries, so the counts are compared and not the offsets themselves.
    const uint32_t xFirst = x.offsets[s];
    const uint32_t yFirst = y.offsets[s];
    const uint32_t count = x.offsets[s + 1] - xFirst;
    if (x.bound[s] != y.bound[s] || count != y.offsets[s + 1] - yFirst ||
        !sameBits(x.nearestDistance2[s], y.nearestDistance2[s]))
        return false;
    // Entries are compared position by position: the same guides in another order count as a
    // difference.
    for (uint32_t e = 0; e < count; ++e)
        if (x.guideAt(xFirst + e) != y.guideAt(yFirst + e) ||
            x.weights[xFirst + e] != y.weights[yFirst + e])
            return false;
    // entryValues writes the values of both sides into plain floats, so they are compared as
    // decoded. The buffers require count to be at most maxBindingEntries.
    std::array<float, maxBindingEntries> xTwists{};
    std::array<float, maxBindingEntries> yTwists{};
    entryValues(x, xFirst, count, xTwists.data());
    entryValues(y, yFirst, count, yTwists.data());
    for (uint32_t e = 0; e < count; ++e)
        if (!sameBits(xTwists[e], yTwists[e]))
            return false;
    return true;
}

} // namespace velloran
