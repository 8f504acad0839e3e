/*
 * Applies one brush dab to the part lines, whose points are roots on the scalp mesh. partDab
 * chooses by brush mode: eraseParts and cutParts rebuild the list of parts, while moveParts keeps
 * the list and shifts points. For a move, points go from roots to 3D positions, movedPoints
 * computes new positions, and closestPoint brings them back to roots. PartDabContext carries the
 * dab's shared inputs and weighs points the same way for each mode.
 */
#include "brush/partDab.h"

#include "brush/BrushToolSettings.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Holds references only, so it must not outlive the arguments of the partDab call that builds it.
struct PartDabContext {
    const ScalpMesh& scalp;
    const BrushParams& brush;
    const Vec3f& centre;
    const BrushWeightCallback& callback;

    // Erase, cut, smooth and straighten use this clamped strength. Comb takes the raw strength,
    // and attract clamps to -1..1, so those two can also work in reverse.
    float i01() const { return std::clamp(brush.strength, 0.0f, 1.0f); }
    float weightAt(const Vec3f& p) const {
        return falloffWeightAt(p, centre, brush.worldRadius, brush.falloff, callback);
    }
    // 0 off the scalp.
    float weightOf(const StrandRoot& point) const {
        return scalp.isValidRoot(point) ? weightAt(scalp.positionAt(point)) : 0.0f;
    }
};

int64_t eraseParts(PartSet& parts, const PartDabContext& c) {
    std::vector<PartSet::Part> kept;
    for (PartSet::Part& part : parts.parts) {
        const bool hit = std::any_of(part.points.begin(), part.points.end(), [&](const auto& p) {
            return c.scalp.isValidRoot(p) && c.weightOf(p) * c.i01() >= 0.5f;
        });
        // A part without a hit is moved across whole, which keeps the order of the survivors.
        if (!hit)
            kept.push_back(std::move(part));
    }
    const auto removed = static_cast<int64_t>(parts.parts.size() - kept.size());
    parts.parts = std::move(kept);
    return removed;
}

// The part's name followed by the first of 1, 2, 3, ... that no part has yet.
std::string freshName(const std::string& base, std::set<std::string>& names) {
    for (uint64_t k = 1;; ++k) {
        std::string name = base + std::to_string(k);
        if (names.insert(name).second)
            return name;
    }
}

int64_t cutParts(PartSet& parts, const PartDabContext& c) {
    // Dividing once here replaces multiplying each weight by the strength: strength 1 needs a
    // weight of 0.5, strength 0.5 a weight of 1. The floor of 0.001 prevents a division by zero
    // and gives a threshold of 500 at strength 0.
    const float threshold = 0.5f / std::max(c.i01(), 0.001f);
    // Names of all the parts are gathered before any cutting, so a new piece cannot take the name
    // of a part that comes later in the list.
    std::set<std::string> names;
    for (const PartSet::Part& part : parts.parts)
        names.insert(part.name);
    int64_t cut = 0;
    std::vector<PartSet::Part> result;
    for (PartSet::Part& part : parts.parts) {
        // pieces starts with one empty run, so pieces.back() is valid from the first point on. A
        // new run is opened only if the last one has points, so neighbouring cut points leave no
        // empty runs between them.
        std::vector<std::vector<StrandRoot>> pieces(1);
        bool wasCut = false;
        for (const StrandRoot& point : part.points) {
            if (c.scalp.isValidRoot(point) && c.weightOf(point) >= threshold) {
                wasCut = true;
                if (!pieces.back().empty())
                    pieces.emplace_back();
            } else {
                pieces.back().push_back(point);
            }
        }
        if (!wasCut) {
            result.push_back(std::move(part));
            continue;
        }
        ++cut;
        bool first = true;
        // The first piece long enough to keep takes the part's name. With points A B C D E in part
        // "side", cutting C gives "side" (A B) and "side1" (D E), if "side1" is free. Cutting B
        // instead drops the lone A, and C D E stays "side". A part with no piece of 2 points
        // disappears but still counts as cut.
        for (std::vector<StrandRoot>& piece : pieces) {
            if (piece.size() < 2)
                continue;
            result.push_back({first ? part.name : freshName(part.name, names), std::move(piece)});
            first = false;
        }
    }
    parts.parts = std::move(result);
    return cut;
}

// The new positions of one part's points by the moving mode; unset points stay.
std::vector<std::optional<Vec3f>> movedPoints(const PartDabContext& c, const std::vector<Vec3f>& p,
                                              const std::vector<bool>& valid,
                                              const std::vector<float>& w, const Vec3f& step) {
    // Results go to a separate list, so each point is computed from its neighbours' old positions
    // and the order of the loop does not matter. Straighten reads valid[0] and valid[n - 1], so n
    // must not be 0.
    const std::size_t n = p.size();
    std::vector<std::optional<Vec3f>> moved(n);
    const float h = c.brush.strength;
    switch (c.brush.mode) {
    case BrushMode::comb:
        for (std::size_t i = 0; i < n; ++i)
            if (const float a = w[i] * h; a != 0.0f)
                moved[i] = p[i] + step * a;
        break;
    case BrushMode::smooth:
        // The end points have one neighbour each and stay put. An inner point moves at most
        // halfway to its neighbours' midpoint when its weight is at most 1.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const float a = c.i01() * 0.5f * w[i];
            if (a > 0.0f && valid[i - 1] && valid[i + 1])
                moved[i] = p[i] + ((p[i - 1] + p[i + 1]) * 0.5f - p[i]) * a;
        }
        break;
    case BrushMode::straighten: {
        if (!valid[0] || !valid[n - 1])
            break;
        const Vec3f chord = p[n - 1] - p[0];
        const float d = dot(chord, chord);
        // Coinciding ends give no direction and would make the division by d meaningless.
        if (!(d > 0.0f))
            break;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const float a = w[i] * c.i01() * 0.5f;
            if (!(a > 0.0f))
                continue;
            // t is the point's place along the chord. For ends (0,0,0) and (10,0,0) and a point
            // (5,4,0), t is 50 / 100 = 0.5, the target is (5,0,0), and a = 0.5 moves the point to
            // (5,2,0).
            const float t = std::clamp(dot(p[i] - p[0], chord) / d, 0.0f, 1.0f);
            moved[i] = p[i] + (p[0] + chord * t - p[i]) * a;
        }
        break;
    }
    case BrushMode::attract:
        // At strength 1 and weight 1 a point covers a tenth of its distance to the centre; a
        // negative strength pushes it away.
        for (std::size_t i = 0; i < n; ++i)
            if (const float a = std::clamp(h, -1.0f, 1.0f) * 0.1f * w[i]; a != 0.0f)
                moved[i] = p[i] + (c.centre - p[i]) * a;
        break;
    default:
        break;
    }
    return moved;
}

int64_t moveParts(PartSet& parts, const PartDabContext& c, const Vec3f& step,
                  const PartTouched* skip, PartTouched* touched) {
    int64_t count = 0;
    for (std::size_t part = 0; part < parts.parts.size(); ++part) {
        std::vector<StrandRoot>& points = parts.parts[part].points;
        const std::size_t n = points.size();
        if (n < 2)
            continue;
        std::vector<Vec3f> p(n);
        std::vector<bool> valid(n);
        std::vector<float> w(n, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            valid[i] = c.scalp.isValidRoot(points[i]);
            if (!valid[i])
                continue;
            p[i] = c.scalp.positionAt(points[i]);
            // A skipped point keeps weight 0 and does not move, but its position is still filled
            // in, so its neighbours can be smoothed or straightened against it.
            if (!(skip && skip->points.count({part, i})))
                w[i] = c.weightAt(p[i]);
        }
        const std::vector<std::optional<Vec3f>> moved = movedPoints(c, p, valid, w, step);
        bool partMoved = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!moved[i] || !valid[i])
                continue;
            // The new position may be off the surface, so it is replaced by the closest scalp
            // point, with no distance limit. If that gives no valid root, the old one stays.
            const SurfacePoint sp =
                c.scalp.closestPoint(*moved[i], std::numeric_limits<float>::infinity());
            if (!c.scalp.isValidRoot(sp.location))
                continue;
            points[i] = sp.location;
            partMoved = true;
            if (touched)
                touched->points.insert({part, i});
        }
        if (partMoved) {
            ++count;
            if (touched)
                touched->parts.insert(part);
        }
    }
    return count;
}

} // namespace

int64_t partDab(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                const PartTouched* skip, PartTouched* touched) {
    const PartDabContext c{scalp, brush, centre, weight};
    switch (brush.mode) {
    case BrushMode::erase:
        return eraseParts(parts, c);
    case BrushMode::cut:
        return cutParts(parts, c);
    case BrushMode::comb:
        // A comb without movement would displace nothing, so the projection is avoided and no part
        // is reported as moved.
        if (lengthSquared(step) == 0.0f)
            return 0;
        return moveParts(parts, c, step, skip, touched);
    case BrushMode::smooth:
    case BrushMode::straighten:
    case BrushMode::attract:
        return moveParts(parts, c, step, skip, touched);
    default:
        return 0;
    }
}

} // namespace velloran
