/*
 * Samples the noise of a whole strand set once and later tells whether those samples still hold.
 * sample stores the ids, offsets and, in world space, points it worked from beside the values, and
 * fits compares them with the set at hand.
 */
#include "operators/NoiseField.h"

#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <cstring>

namespace velloran {

namespace {

bool sameNoise(const StrandNoise& a, const StrandNoise& b) {
    return a.frequency == b.frequency && a.octaves == b.octaves && a.seed == b.seed &&
           a.worldSpace == b.worldSpace && a.kinky == b.kinky;
}

// Equal element bits; the same array at once. Bits rather than ==, so -0 and 0 differ and a
// field is never reused for points the noise could tell apart.
template <class T>
bool sameBits(const detail::SharedArray<T>& a, const detail::SharedArray<T>& b) {
    // The same array is equal without reading its elements. Otherwise sizes are compared first,
    // since memcmp reads x.size() elements from both.
    const std::vector<T>& x = a.get();
    const std::vector<T>& y = b.get();
    return &x == &y ||
           (x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0);
}

} // namespace

std::shared_ptr<const NoiseField> NoiseField::sample(const StrandSet& strands,
                                                     const StrandNoise& noise) {
    auto field = std::make_shared<NoiseField>();
    field->noise_ = noise;
    field->ids_ = strands.ids;
    field->offsets_ = strands.offsets;
    // Left empty in strand space, so a set whose points alone moved still fits.
    if (noise.worldSpace)
        field->points_ = strands.points;
    field->values_.resize(strands.points.get().size());
    const uint64_t* ids = strands.ids.get().data();
    Vec3f* values = field->values_.data();
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t i) {
            // Strands write to separate ranges of values, so the tasks need no lock.
            const uint64_t first = strands.offsets.get()[i];
            sampleStrandNoise(strands.strandPoints(i), strands.strandPointCount(i), nullptr, ids[i],
                              noise, values + first);
        },
        256);
    return field;
}

bool NoiseField::fits(const StrandSet& strands, const StrandNoise& noise) const {
    return sameNoise(noise_, noise) && sameBits(ids_, strands.ids) &&
           sameBits(offsets_, strands.offsets) &&
           (!noise.worldSpace || sameBits(points_, strands.points));
}

} // namespace velloran
