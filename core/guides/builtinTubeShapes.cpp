/*
 * Generates the four built-in tube cross-sections from formulas and answers queries on them.
 * makeBuiltinProfile samples an outline, marks its corner points and, except for round, finds a
 * pole; builtinTubeProfile keeps the results in a static table that the depth, distance,
 * containment and random point queries read. The control outlines reuse the same point formulas
 * with far fewer points. A shape is known throughout by its index, so the switches, the corner
 * directions and the name list must agree on the order.
 */
#include "guides/builtinTubeShapes.h"

#include "guides/TubeProfile.h"
#include "guides/outlineQueries.h"
#include "guides/tubeOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

constexpr uint64_t builtinCount = 4;
constexpr int outlinePointCount = 96;
constexpr double pi = std::numbers::pi;

ProfilePoint pointOf(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// The ribbon's rounded corners: quarter arcs of radius 0.3 about these centres, one per
// quadrant in counter-clockwise order.
constexpr std::array<std::array<double, 2>, 4> ribbonCentres = {
    {{0.7, 0.7}, {-0.7, 0.7}, {-0.7, -0.7}, {0.7, -0.7}}};

ProfilePoint ribbonArcPoint(int corner, double share) {
    // Corner 1 at share 0.5 gives 135 degrees, so the point is about (-0.91, 0.91), outward from
    // the centre (-0.7, 0.7).
    const double phi = (corner + share) * pi / 2.0;
    return pointOf(ribbonCentres[corner][0] + 0.3 * std::cos(phi),
                   ribbonCentres[corner][1] + 0.3 * std::sin(phi));
}

ProfilePoint teardropPoint(double theta) {
    // Theta 0 gives the tip (0, 1), a quarter turn about (-0.71, 0) and a half turn (0, -1), so
    // the outline runs counter-clockwise from the tip.
    return pointOf(-std::sin(theta / 2.0) * std::sin(theta), std::cos(theta));
}

// b runs 0..4 once round the outline: the upper arc from (1, 0) to (-1, 0), then the lower.
ProfilePoint bladePoint(double b) {
    // Both branches reach x = -1 at b = 2, so the arcs join there; b = 1 gives the top (0, 1) and
    // b = 3 the bottom (0, -1).
    const double x = b < 2.0 ? 1.0 - b : b - 3.0;
    const double y = b < 2.0 ? 1.0 - x * x : -(1.0 - x * x);
    return pointOf(x, y);
}

std::vector<ProfilePoint> builtinOutline(uint64_t index) {
    std::vector<ProfilePoint> points;
    points.reserve(outlinePointCount);
    switch (index) {
    case 1:
        // Four arcs of 24 points make the 96 reserved. Dividing by 23 includes both ends of an
        // arc, and the straight sides are the gaps between one arc's last point and the next one's
        // first.
        for (int c = 0; c < 4; ++c)
            for (int j = 0; j < 24; ++j)
                points.push_back(ribbonArcPoint(c, j / 23.0));
        break;
    case 2:
        // k stops one step short of the full turn, so the first point is not repeated at the end.
        for (int k = 0; k < outlinePointCount; ++k)
            points.push_back(teardropPoint(2.0 * pi * k / outlinePointCount));
        break;
    case 3:
        for (int k = 0; k < outlinePointCount; ++k)
            points.push_back(bladePoint(4.0 * k / outlinePointCount));
        break;
    default:
        for (int k = 0; k < outlinePointCount; ++k) {
            const double phi = 2.0 * pi * k / outlinePointCount;
            points.push_back(pointOf(std::cos(phi), std::sin(phi)));
        }
        // The unit circle already spans -1 to 1 on both axes, so it skips the fit.
        return points;
    }
    fitOutlineToSquare(points);
    return points;
}

// Directions in which each shape has a corner, under the same indices as builtinOutline; round has
// none and so gets an empty corner list.
std::vector<ProfilePoint> cornerDirections(uint64_t index) {
    switch (index) {
    case 1:
        return {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    case 2:
        return {{0, 1}};
    case 3:
        return {{1, 0}, {-1, 0}};
    default:
        return {};
    }
}

// Per direction the point farthest along it; a later point wins only by more than 1e-6, so
// ties keep the lower index.
std::vector<uint64_t> cornersByDirection(const std::vector<ProfilePoint>& points,
                                         const std::vector<ProfilePoint>& directions) {
    std::vector<uint64_t> corners;
    for (const ProfilePoint& d : directions) {
        uint64_t best = 0;
        float bestDot = points[0].x * d.x + points[0].y * d.y;
        for (uint64_t k = 1; k < points.size(); ++k) {
            const float dot = points[k].x * d.x + points[k].y * d.y;
            // The ribbon's first diagonal passes midway between points 11 and 12, whose dots
            // differ only by rounding; the margin makes the choice 11 rather than leaving it to
            // that rounding.
            if (dot > bestDot + 1e-6f) {
                bestDot = dot;
                best = k;
            }
        }
        corners.push_back(best);
    }
    // Sorting puts repeated indices side by side, which std::unique needs to remove them, and
    // leaves the corners in outline order.
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    return corners;
}

TubeProfile makeBuiltinProfile(uint64_t index) {
    TubeProfile profile;
    profile.points = builtinOutline(index);
    profile.corners = cornersByDirection(profile.points, cornerDirections(index));
    if (index != 0)
        findTubePole(profile);
    return profile;
}

// Indices past the table fall back to round, like their profile.
bool isRoundIndex(uint64_t index) { return index == 0 || index >= builtinCount; }

} // namespace

bool builtinTubeShape(const std::string& name, uint8_t* index) {
    const std::vector<std::string>& names = builtinTubeShapeNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            *index = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

const TubeProfile& builtinTubeProfile(uint64_t index) {
    static const std::array<TubeProfile, builtinCount> profiles = {
        makeBuiltinProfile(0), makeBuiltinProfile(1), makeBuiltinProfile(2), makeBuiltinProfile(3)};
    return profiles[index < builtinCount ? index : 0];
}

TubeControlOutline builtinTubeControlOutline(uint64_t index) {
    TubeControlOutline outline;
    std::vector<ProfilePoint>& points = outline.points;
    switch (index) {
    case 0:
        for (int k = 0; k < 8; ++k)
            points.push_back(pointOf(std::cos(2.0 * pi * k / 8), std::sin(2.0 * pi * k / 8)));
        break;
    case 1: {
        constexpr std::array<std::array<double, 2>, 4> edgeMidpoints = {
            {{0, 1}, {-1, 0}, {0, -1}, {1, 0}}};
        // Each corner gives the start, middle and end of its arc, then the midpoint of the side
        // that follows: corner 0 ends at (0.7, 1), then comes (0, 1), and corner 1 starts at
        // (-0.7, 1). That makes 16 points in order.
        for (int c = 0; c < 4; ++c) {
            for (int j = 0; j < 3; ++j)
                points.push_back(ribbonArcPoint(c, j / 2.0));
            points.push_back(pointOf(edgeMidpoints[c][0], edgeMidpoints[c][1]));
        }
        break;
    }
    case 2:
        for (int k = 0; k < 12; ++k)
            points.push_back(teardropPoint(2.0 * pi * k / 12));
        break;
    case 3:
        // Quarter steps of b put points 0 and 8 exactly on the tips (1, 0) and (-1, 0).
        for (int k = 0; k < 16; ++k)
            points.push_back(bladePoint(k / 4.0));
        outline.smooth = false;
        break;
    default:
        return outline;
    }
    fitOutlineToSquare(points);
    return outline;
}

const std::string& builtinTubeShapeName(uint64_t index) {
    const std::vector<std::string>& names = builtinTubeShapeNames();
    return names[index < builtinCount ? index : 0];
}

const std::vector<std::string>& builtinTubeShapeNames() {
    // A name's position is its shape index, which builtinTubeShape returns and the switches above
    // use, so a new order here would attach names to other shapes.
    static const std::vector<std::string> names = {"round", "ribbon", "teardrop", "blade"};
    return names;
}

float builtinTubeDepth(uint64_t index, float x, float y) {
    // The raw index goes to both calls; each treats 4 and above as round, so the profile and the
    // round flag cannot disagree.
    return outlineDepth(builtinTubeProfile(index), isRoundIndex(index), x, y);
}

float builtinTubeDistanceOutside(uint64_t index, float aspect, float x, float y, float limit) {
    return outlineDistanceOutside(builtinTubeProfile(index), isRoundIndex(index), aspect, x, y,
                                  limit);
}

bool builtinTubeContains(uint64_t index, float x, float y) {
    // A depth of exactly 0 counts as inside.
    return builtinTubeDepth(index, x, y) >= 0.0f;
}

ProfilePoint builtinTubeRandomPoint(uint64_t index, uint64_t seed) {
    return outlineRandomPoint(builtinTubeProfile(index), isRoundIndex(index), seed);
}

} // namespace velloran
