#include "cards/quantile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr std::size_t kSortBelow = 6;
constexpr std::size_t kKeptRoom = std::size_t{3} << 17; // floats

// Splits from[0 .. n) into to[]: the values for which `front` holds first, in order, the others
// after them, in reverse order; returns the count of the first. Out of place and without
// branching on the comparisons (a selection's comparisons are unpredictable): every value is
// written to both ends of the open gap and only one write is kept.
template <class Front>
std::size_t split(const float* from, std::size_t n, float* to, const Front& front) {
    std::size_t lo = 0;
    std::size_t hi = n;
    for (std::size_t i = 0; i < n; ++i) {
        const float v = from[i];
        const bool first = front(v);
        to[lo] = v;
        to[hi - 1] = v;
        lo += first;
        hi -= !first;
    }
    return lo;
}

float medianOfThree(float a, float b, float c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Quickselect over numbers with a median-of-three pivot. Each round reads the values it keeps
// from `values` (the caller's, never written) or from one of the two rooms and writes the next
// round's to the other room; each room holds `count` floats. A pivot that is the smallest value
// splits off the values equal to it, so that runs of equal values end.
float selectNumbers(const float* values, std::size_t count, std::size_t k,
                    std::array<float*, 2> rooms) {
    const float* current = values;
    int in = -1; // the room holding `current`, -1 for the caller's values
    std::size_t n = count;
    while (n > kSortBelow) {
        const float pivot = medianOfThree(current[0], current[n / 2], current[n - 1]);
        const int out = in == 0 ? 1 : 0;
        float* next = rooms[static_cast<std::size_t>(out)];
        std::size_t skip = split(current, n, next, [pivot](float v) { return v < pivot; });
        if (skip == 0) {
            skip = split(current, n, next, [pivot](float v) { return v <= pivot; });
            if (k < skip)
                return pivot;
        }
        current = next;
        in = out;
        if (k < skip) {
            n = skip;
            continue;
        }
        current += skip;
        n -= skip;
        k -= skip;
    }
    float* last = rooms[in == 0 ? 0 : 1];
    if (in < 0)
        std::copy(current, current + n, last);
    else
        last = const_cast<float*>(current); // points into a room
    std::sort(last, last + n);
    return last[k];
}

} // namespace

float detail::selectNth(const float* values, std::size_t count, std::size_t index) {
    // Three rooms per thread that only grow, up to a cap: no allocation once they fit, and no
    // thread keeps more than 1.5 MiB after a selection over a huge list.
    thread_local std::vector<float> kept;
    std::vector<float> once;
    std::vector<float>& rooms = 3 * count <= kKeptRoom ? kept : once;
    if (rooms.size() < 3 * count)
        rooms.resize(3 * count);
    float* numbers = rooms.data() + 2 * count;
    const std::array<float*, 2> spare{rooms.data(), rooms.data() + count};
    bool anyNan = false;
    for (std::size_t i = 0; i < count; ++i)
        anyNan |= values[i] != values[i];
    if (!anyNan)
        return selectNumbers(values, count, index, spare);
    // NaNs to the back, so that the selection compares plain numbers.
    const std::size_t finite = split(values, count, numbers, [](float v) { return v == v; });
    if (index >= finite)
        return std::numeric_limits<float>::quiet_NaN();
    return selectNumbers(numbers, finite, index, spare);
}

float quantile(const float* values, std::size_t count, float q) {
    if (count == 0)
        return 0.0f;
    const float clamped = q > 0.0f ? (q < 1.0f ? q : 1.0f) : 0.0f;
    // In float like the callers' fractions: (n - 1) x 0.9 for n = 6 is the half 4.5, not 4.49.
    const auto index =
        static_cast<std::size_t>(std::lround(static_cast<float>(count - 1) * clamped));
    return detail::selectNth(values, count, index);
}

float quantile(const std::vector<float>& values, float q) {
    return quantile(values.data(), values.size(), q);
}

} // namespace velloran
