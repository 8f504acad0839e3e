/*
 * Builds the restored points in a per-thread buffer, reading the input strand and, in two of the
 * modes, a reference curve, then copies them into the output. The early returns all come before
 * mutableStrandPoints, so a strand that cannot be restored leaves the output untouched.
 */
#include "operators/deform/restoreStrand.h"

#include "operators/deform/ReferenceCurves.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <vector>

namespace velloran {

namespace {

// Per-thread scratch, grown and never shrunk.
Vec3f* scratch(std::vector<Vec3f>& buffer, uint64_t n) {
    // The buffer can be longer than the current strand, so callers go by n and not by its size.
    if (buffer.size() < n)
        buffer.resize(n);
    return buffer.data();
}

// W[j] follows the deformed direction from the restored W[j - 1] with the length of the
// reference's segment j.
void restoreSegments(const Vec3f* p, uint64_t n, const Vec3f* q, Vec3f* W) {
    W[0] = p[0];
    for (uint64_t j = 1; j < n; ++j) {
        const float wanted = length(q[j] - q[j - 1]);
        Vec3f d = p[j] - W[j - 1];
        // The negated test also catches NaN. A deformed point lying on the restored previous one
        // gives no direction, so the first segment takes the reference's and later ones continue
        // the segment before.
        if (!(length(d) > 1e-8f))
            d = j == 1 ? q[1] - q[0] : W[j - 1] - W[j - 2];
        const float len = length(d);
        W[j] = len > 1e-8f ? W[j - 1] + d * (wanted / len) : W[j - 1];
    }
}

} // namespace

void restoreStrand(const RestoreSettings& restore, StrandSet& strands, uint64_t s) {
    const uint64_t n = restore.input.strandPointCount(s);
    if (n < 2)
        return;
    thread_local std::vector<Vec3f> working;
    thread_local std::vector<Vec3f> resampled;
    const Vec3f* p = restore.input.strandPoints(s);
    Vec3f* W = scratch(working, n);
    if (restore.mode == RestoreMode::even) {
        resamplePolylineInto(p, n, W, n, 1.0f);
    } else {
        const ReferenceCurve reference = restore.reference.find(s, restore.input.ids.get()[s]);
        if (reference.count == 0)
            return;
        if (restore.mode == RestoreMode::scale) {
            const float L = polylineLength(p, n);
            if (!(L > 1e-8f))
                return;
            const float factor = polylineLength(reference.points, reference.count) / L;
            W[0] = p[0];
            for (uint64_t j = 1; j < n; ++j)
                W[j] = p[0] + (p[j] - p[0]) * factor;
        } else {
            const Vec3f* q = reference.points;
            if (reference.count != n) {
                Vec3f* even = scratch(resampled, n);
                // A reference of 5 points for a strand of 9 is respaced to 9, so that each segment
                // has a counterpart to take its length from.
                resamplePolylineInto(reference.points, reference.count, even, n, 1.0f);
                q = even;
            }
            restoreSegments(p, n, q, W);
        }
    }
    Vec3f* out = strands.mutableStrandPoints(s);
    std::copy(W + 1, W + n, out + 1);
}

} // namespace velloran
