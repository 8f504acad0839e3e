/*
 * Turns a name and a drawn outline into an immutable tube cross-section, or throws
 * std::invalid_argument. The control points are thinned, fitted to the square and given one
 * winding; a dense resampling is then tested for crossings and for enclosing the origin, and an
 * even one becomes the profile. The order matters, because each step relies on what earlier ones
 * have ruled out, such as non-finite coordinates or outlines without width. Hash, corners and
 * profile come from the same final control points that are stored.
 */
#include "guides/CustomTubeShape.h"

#include "guides/builtinTubeShapes.h"
#include "guides/detail/profileDistance.h"
#include "guides/tubeOutline.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velloran {

namespace {

constexpr std::size_t maxNameBytes = 64;
constexpr std::size_t maxControlPoints = 64;
constexpr uint64_t profilePointCount = 96;

bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-' || c == '.';
}

struct Box {
    float xmin, xmax, ymin, ymax;
};

// Needs at least one point, since the box starts from points[0].
Box boxOf(const std::vector<ProfilePoint>& points) {
    Box box{points[0].x, points[0].x, points[0].y, points[0].y};
    for (const ProfilePoint& p : points) {
        box.xmin = std::min(box.xmin, p.x);
        box.xmax = std::max(box.xmax, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.ymax = std::max(box.ymax, p.y);
    }
    return box;
}

// The points with every point closer than `gap` to the previous kept one dropped, then the
// trailing points that close to the first.
std::vector<ProfilePoint> pointsApart(const std::vector<ProfilePoint>& points, float gap) {
    // Distances run from the last kept point, not the previous input, so small steps add up: with
    // gap 1, points at x = 0, 0.6 and 1.2 leave 0 and 1.2.
    std::vector<ProfilePoint> kept;
    for (const ProfilePoint& p : points)
        if (kept.empty() || detail::profileDistance(p, kept.back()) > gap)
            kept.push_back(p);
    while (kept.size() >= 2 && detail::profileDistance(kept.back(), kept.front()) <= gap)
        kept.pop_back();
    return kept;
}

// Scales the control points so their resampled outline spans [-1, 1]² (fitting the control
// points moves the curve, hence three passes).
void fitControlPoints(const std::string& name, std::vector<ProfilePoint>& points, bool smooth,
                      uint64_t m, float extent) {
    for (int pass = 0; pass < 3; ++pass) {
        const Box box = boxOf(resampleTubeOutline(points, smooth, m));
        const float w = box.xmax - box.xmin;
        const float h = box.ymax - box.ymin;
        // The first pass sees the user's units, so its limit is relative to the drawing; later
        // passes see an outline already about 2 wide, and 0.002 is the same thousandth of that.
        const float threshold = pass == 0 ? 0.001f * extent : 0.002f;
        // Negated so that a NaN size is refused too.
        if (!(w > threshold && h > threshold))
            throw std::invalid_argument("tube shape '" + name +
                                        "': the points lie on a line; give the outline width and "
                                        "height");
        const float cx = (box.xmin + box.xmax) / 2.0f;
        const float cy = (box.ymin + box.ymax) / 2.0f;
        // Each axis is scaled on its own, so the drawing's proportions are lost. With x from 10 to
        // 30, cx is 20 and w is 20, and x = 30 becomes 10 * 2 / 20 = 1.
        for (ProfilePoint& p : points)
            p = {(p.x - cx) * 2.0f / w, (p.y - cy) * 2.0f / h};
    }
}

uint64_t shapeHash(const std::vector<ProfilePoint>& points, bool smooth) {
    uint64_t h = hashMix(points.size());
    h = hashCombine(h, uint64_t{smooth ? 1u : 2u});
    for (const ProfilePoint& p : points)
        h = hashCombine(hashCombine(h, p.x), p.y);
    return h;
}

// Control points where the outline turns by at least the threshold angle (60° smooth, 20°
// straight) pin the nearest profile point onto themselves, so a drawn subset of the profile
// keeps its corners sharp.
void markCorners(const std::vector<ProfilePoint>& control, bool smooth, TubeProfile& profile) {
    const double threshold = (smooth ? 60.0 : 20.0) * std::numbers::pi / 180.0;
    // The cosine falls as the angle grows, so a turn of at least the threshold has a cosine at or
    // below this. A 30° turn (0.87) is a corner when straight (limit 0.94) but not when smooth
    // (limit 0.5).
    const float cosThreshold = static_cast<float>(std::cos(threshold));
    const std::size_t n = control.size();
    for (std::size_t k = 0; k < n; ++k) {
        const ProfilePoint& prev = control[(k + n - 1) % n];
        const ProfilePoint& p = control[k];
        const ProfilePoint& next = control[(k + 1) % n];
        const float inLength = detail::profileDistance(prev, p);
        const float outLength = detail::profileDistance(p, next);
        if (!(inLength > 0.0f && outLength > 0.0f))
            continue;
        const float turn = ((next.x - p.x) * (p.x - prev.x) + (next.y - p.y) * (p.y - prev.y)) /
                           (outLength * inLength);
        if (!(turn <= cosThreshold))
            continue;
        uint64_t nearest = 0;
        float nearestDistance = detail::profileDistance(profile.points[0], p);
        for (uint64_t i = 1; i < profile.points.size(); ++i) {
            const float d = detail::profileDistance(profile.points[i], p);
            if (d < nearestDistance) {
                nearestDistance = d;
                nearest = i;
            }
        }
        // The first control point to claim a profile point keeps it; moving it again would pull
        // that earlier corner off its place and list the index twice.
        if (std::find(profile.corners.begin(), profile.corners.end(), nearest) !=
            profile.corners.end())
            continue;
        profile.points[nearest] = p;
        profile.corners.push_back(nearest);
    }
    std::sort(profile.corners.begin(), profile.corners.end());
}

} // namespace

void checkTubeShapeName(const std::string& name) {
    if (name.empty())
        throw std::invalid_argument("a tube shape needs a name");
    if (name.size() > maxNameBytes)
        throw std::invalid_argument("tube shape names: 64 characters at most");
    if (!std::all_of(name.begin(), name.end(), isNameByte))
        throw std::invalid_argument("tube shape '" + name +
                                    "': letters, digits, spaces, '_', '-' and '.' only");
    if (name.front() == ' ' || name.back() == ' ')
        throw std::invalid_argument("tube shape '" + name + "': no spaces at the ends");
    uint8_t index = 0;
    if (builtinTubeShape(name, &index))
        throw std::invalid_argument("'" + name + "' is a built-in tube shape: pick another name");
}

std::shared_ptr<const CustomTubeShape>
makeCustomTubeShape(const std::string& name, std::vector<ProfilePoint> points, bool smooth) {
    checkTubeShapeName(name);
    const std::string prefix = "tube shape '" + name + "': ";
    if (points.size() > maxControlPoints)
        throw std::invalid_argument(prefix + std::to_string(maxControlPoints) + " points at most");
    // Has to come before the box: comparisons with NaN are false, so std::min and std::max could
    // let one through unnoticed.
    for (const ProfilePoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw std::invalid_argument(prefix + "points must be numbers");

    float extent = 0.0f;
    if (!points.empty()) {
        const Box box = boxOf(points);
        extent = std::max(box.xmax - box.xmin, box.ymax - box.ymin);
    }
    // The gap scales with the drawing: one 200 units wide loses points within 0.02 of each other.
    // An empty input arrives here with extent 0 and fails the count below.
    points = pointsApart(points, extent * 1e-4f);
    if (points.size() < 3)
        throw std::invalid_argument(prefix + "at least 3 points, apart");

    const uint64_t m = tubeSamplesPerEdge(points.size());
    fitControlPoints(name, points, smooth, m, extent);
    // A negative area means clockwise. Reversing has to precede the dense outline, the hash and
    // the corners, which all follow the point order.
    if (outlineArea2(resampleTubeOutline(points, smooth, m)) < 0.0f)
        std::reverse(points.begin(), points.end());
    const std::vector<ProfilePoint> dense = resampleTubeOutline(points, smooth, m);
    if (!outlineIsSimple(dense))
        throw std::invalid_argument(prefix +
                                    "the outline crosses itself; move the points so its edges "
                                    "don't cross");
    // The fit has put the centre of the outline's box at the origin, so a crescent whose hollow
    // covers that centre is refused, as is an outline passing within 0.02 of it.
    if (outlineSignedDistance(dense, 0.0f, 0.0f) < 0.02f)
        throw std::invalid_argument(prefix +
                                    "the outline must enclose its center (the guide runs through "
                                    "it); keep the middle of the square inside the shape");

    auto shape = std::make_shared<CustomTubeShape>();
    shape->name = name;
    shape->smooth = smooth;
    shape->hash = shapeHash(points, smooth);
    shape->profile.points = evenTubeOutline(dense, profilePointCount);
    // Corners move profile points, so they need the finished profile and come before the pole,
    // which is then found on the moved points.
    markCorners(points, smooth, shape->profile);
    findTubePole(shape->profile);
    shape->points = std::move(points);
    return shape;
}

} // namespace velloran
