/*
 * Turns a drawn stroke into a named part by resampling it evenly, projecting the samples onto the
 * scalp and appending the result to the set. The projection step also stands alone for callers
 * that already have points and a name.
 */
#include "guides/partFromStroke.h"

#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

// Numbers start at 1, so with "part" and "part1" taken the result is "part2".
std::string freeName(const PartSet& set, const std::string& base) {
    if (!set.find(base))
        return base;
    for (uint64_t n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!set.find(name))
            return name;
    }
}

} // namespace

PartSet::Part partFromPoints(const std::string& name, const std::vector<Vec3f>& points,
                             const ScalpMesh& scalp) {
    PartSet::Part part{name, {}};
    part.points.reserve(points.size());
    for (const Vec3f& p : points) {
        const StrandRoot location =
            scalp.closestPoint(p, std::numeric_limits<float>::infinity()).location;
        if (location.face >= 0)
            part.points.push_back(location);
    }
    if (part.points.size() < 2)
        throw std::invalid_argument("a part needs at least two points on the scalp");
    return part;
}

std::string partFromStroke(PartSet& set, const std::string& base, const std::vector<Vec3f>& stroke,
                           const ScalpMesh& scalp, std::size_t samples) {
    // The negated comparison also rejects a NaN length. The size check must hold before the clamp
    // below, whose upper bound may not be less than 2.
    if (stroke.size() < 2 || !(polylineLength(stroke.data(), stroke.size()) >= 1e-5f))
        throw std::invalid_argument("a part needs a longer stroke");
    std::string name = freeName(set, base.empty() ? std::string("part") : base);
    const std::size_t n = std::clamp<std::size_t>(samples, 2, stroke.size());
    // The part is complete before the set is touched, so an exception from the projection leaves
    // the set as it was.
    PartSet::Part part =
        partFromPoints(name, resamplePolyline(stroke.data(), stroke.size(), n, 1.0f), scalp);
    set.parts.push_back(std::move(part));
    return name;
}

} // namespace velloran
