/*
 * Walks the scalp's triangles and emits the mirror line as point pairs. With a topology mirror it
 * picks edges whose ends map to themselves; otherwise it intersects each triangle with the plane.
 * Either way both ends of a segment get the same offset from the triangle that produced it.
 */
#include "brush/symmetryLines.h"

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpMirror.h"
#include "mesh/Symmetry.h"

#include <set>
#include <utility>

namespace velloran {
namespace {

Vec3f faceOffset(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, float lift) {
    const Vec3f n = cross(p1 - p0, p2 - p0);
    const float len = length(n);
    // A triangle without area has no normal, so its segment stays unlifted instead of dividing by
    // zero.
    return len > 0.0f ? n * (lift / len) : Vec3f{};
}

float coordinate(const Vec3f& p, int32_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

} // namespace

std::vector<Vec3f> symmetryLines(const ScalpMesh& scalp, const Symmetry& symmetry, float lift) {
    std::vector<Vec3f> lines;
    if (!symmetry.isActive())
        return lines;
    const std::vector<Vec3f>& points = scalp.points();
    const auto inRange = [&](int32_t v) {
        return v >= 0 && static_cast<std::size_t>(v) < points.size();
    };
    const ScalpMirror* mirror = symmetry.mirror.get();
    // The size check also makes mirrorVertices safe to index with any vertex that passed inRange.
    if (mirror && (!mirror->matches(scalp) || mirror->mirrorVertices.size() != points.size()))
        return lines;
    std::set<std::pair<int32_t, int32_t>> emitted;
    for (const ScalpMesh::Triangle& t : scalp.triangles()) {
        if (!inRange(t[0]) || !inRange(t[1]) || !inRange(t[2]))
            continue;
        const Vec3f offset = faceOffset(points[t[0]], points[t[1]], points[t[2]], lift);
        if (mirror) {
            for (int e = 0; e < 3; ++e) {
                const int32_t a = t[e], b = t[(e + 1) % 3];
                if (mirror->mirrorVertices[a] != a || mirror->mirrorVertices[b] != b)
                    continue;
                // Two triangles share an inner seam edge in opposite directions; ordering the pair
                // makes (7, 3) and (3, 7) one key. The first triangle met decides the lift.
                if (!emitted.insert({std::min(a, b), std::max(a, b)}).second)
                    continue;
                lines.push_back(points[a] + offset);
                lines.push_back(points[b] + offset);
            }
            continue;
        }
        float s[3];
        for (int k = 0; k < 3; ++k)
            s[k] = coordinate(points[t[k]], symmetry.axis) - symmetry.center;
        Vec3f crossings[2];
        int found = 0;
        for (int e = 0; e < 3 && found < 2; ++e) {
            const int a = e, b = (e + 1) % 3;
            // Zero counts as the positive side, so a triangle has either no crossing edge or
            // exactly two, even when a vertex lies on the plane. One lying wholly in the plane
            // yields nothing.
            if ((s[a] >= 0.0f) == (s[b] >= 0.0f))
                continue;
            const Vec3f& pa = points[t[a]];
            // The signs differ, so the divisor is never zero. Distances of 1 and -3 give 1 / 4, a
            // quarter of the way from a to b.
            crossings[found++] = pa + (points[t[b]] - pa) * (s[a] / (s[a] - s[b]));
        }
        if (found == 2) {
            lines.push_back(crossings[0] + offset);
            lines.push_back(crossings[1] + offset);
        }
    }
    return lines;
}

} // namespace velloran
