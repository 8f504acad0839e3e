/*
 * Computes what one brush dab does to one guide and returns it as a result, leaving the guide
 * itself untouched. shapeGuide bundles the inputs and passes them to one function per mode, which
 * fills the points, tube, attribute value, point weights or erase flag. A mode with nothing to do
 * returns early, so empty points mean an unchanged shape. Modes that push points individually
 * restore the segment lengths afterwards, while rotations and resampling set lengths their own
 * way.
 */
#include "brush/shapeGuide.h"

#include "brush/BrushToolSettings.h"
#include "brush/DabSphere.h"
#include "brush/guideGeometry.h"
#include "brush/restoreLengths.h"
#include "brush/tubesEqual.h"
#include "guides/HierarchyGuide.h"
#include "guides/smoothTubeSpec.h"
#include "mesh/ScalpMesh.h"
#include "strands/GradientNoise.h"
#include "strands/Polyline.h"
#include "strands/StrandFrames.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float clamp11(float v) { return std::clamp(v, -1.0f, 1.0f); }

// Everything a mode reads of one dab on one guide.
struct ShapeInput {
    // The references borrow from shapeGuide's arguments and locals, so an instance must not
    // outlive that call.
    const HierarchyGuide& guide;
    const std::vector<Vec3f>& p;
    const ScalpMesh* scalp;
    const BrushParams& params;
    const GuideDabWeight& weight;
    const Vec3f& centre;
    const Vec3f& step;
    const std::vector<float>& profile; // empty without a strength profile

    std::size_t n() const { return p.size(); }
    float w(std::size_t i) const { return weight.weightAt(p[i]); }
    // Unclamped, so a profile above 1 strengthens a mode and one below 0 can reverse it; mClamped
    // is for blends that must stay between 0 and 1.
    float m(std::size_t i) const { return profile.empty() ? 1.0f : profile[i]; }
    float mClamped(std::size_t i) const { return profile.empty() ? 1.0f : clamp01(profile[i]); }
    float s() const { return params.strength; }
};

// The working copy of the points, made on the first point that actually moves, so a guide
// the dab leaves alone costs no allocation.
class MovedPoints {
public:
    explicit MovedPoints(const std::vector<Vec3f>& input) : input_(input) {}

    // Reads the newest position, which lets curl build on turns it has already made. Modes that
    // must not depend on point order read the input instead.
    const Vec3f& at(std::size_t i) const { return copy_.empty() ? input_[i] : copy_[i]; }
    void set(std::size_t i, const Vec3f& q) {
        if (copy_.empty()) {
            // A write that changes nothing does not create the copy, so moved() stays false for
            // it.
            if (q == input_[i])
                return;
            copy_ = input_;
        }
        copy_[i] = q;
    }
    bool moved() const { return !copy_.empty(); }
    // The moved points with the input's segment lengths put back; empty when nothing moved.
    std::vector<Vec3f> keptLengths() const {
        return moved() ? restoreLengths(copy_, segmentLengths(input_)) : std::vector<Vec3f>{};
    }
    // Leaves the copy empty, so moved() must be asked before this call.
    std::vector<Vec3f> take() { return std::move(copy_); }

private:
    const std::vector<Vec3f>& input_;
    std::vector<Vec3f> copy_;
};

// The smooth target of point i: the midpoint of its neighbours, or for the tip the previous
// segment continued (the tip itself on a 2-point guide).
Vec3f smoothTarget(const std::vector<Vec3f>& p, std::size_t i) {
    // Needs i >= 1, as the previous point is read. For a tip after points at 0 and 1 on a line,
    // the target is 2 * 1 - 0 = 2.
    const std::size_t n = p.size();
    if (i + 1 < n)
        return (p[i - 1] + p[i + 1]) * 0.5f;
    if (n >= 3)
        return p[n - 2] * 2.0f - p[n - 3];
    return p[i];
}

// Serves the smooth mode and noise with negative strength, which pass an amount from 0 to 1. The
// root is skipped and so stays in place.
std::vector<Vec3f> smoothed(const ShapeInput& in, float amount) {
    MovedPoints out(in.p);
    for (std::size_t i = 1; i < in.n(); ++i) {
        // The half limits one dab: full weight and amount move a point halfway to its target.
        const float a = in.w(i) * amount * 0.5f * in.mClamped(i);
        if (a <= 0.0f)
            continue;
        // Targets come from the input, not from points already smoothed, so the result does not
        // depend on the direction of the walk.
        out.set(i, in.p[i] + (smoothTarget(in.p, i) - in.p[i]) * a);
    }
    return out.keptLengths();
}

// Shifts points by the brush step scaled by weight, profile and strength; a negative strength
// pushes against the step.
void comb(const ShapeInput& in, GuideShapeResult& r) {
    if (lengthSquared(in.step) == 0.0f)
        return;
    MovedPoints out(in.p);
    for (std::size_t i = 1; i < in.n(); ++i) {
        const float a = in.w(i) * in.m(i);
        if (a <= 0.0f)
            continue;
        out.set(i, in.p[i] + in.step * (a * in.s()));
    }
    if (!out.moved())
        return;
    // Stretching accepts the combed length and spreads the same number of points along it.
    // Otherwise the step changes directions only and the old lengths come back.
    if (in.params.stretch) {
        const std::vector<Vec3f> combed = out.take();
        r.points = resamplePolyline(combed.data(), combed.size(), in.n(), 1.0f);
    } else {
        r.points = out.keptLengths();
    }
}

// Rebuilds the guide segment by segment from the root, tilting directions toward the normal or
// flattening them. Using the old length of each segment keeps the guide's length without a later
// pass.
void lift(const ShapeInput& in, float peak, const Vec3f& normal, GuideShapeResult& r) {
    const float h0 = peak * clamp11(in.s()) * 0.5f;
    if (h0 == 0.0f)
        return;
    r.points.resize(in.n());
    r.points[0] = in.p[0];
    for (std::size_t i = 1; i < in.n(); ++i) {
        const Vec3f segment = in.p[i] - in.p[i - 1];
        const float len = length(segment);
        const Vec3f d = len > 0.0f ? segment / len : Vec3f{};
        const float h = h0 * in.mClamped(i);
        // A positive h blends toward the normal, evenly at h = 0.5. A negative h removes part of
        // the normal component: at -0.5 a direction loses half of its rise before it is
        // normalized.
        const Vec3f v = h > 0.0f ? normalized(normal * h + d * (1.0f - h))
                                 : normalized(d + normal * (h * dot(normal, d)));
        r.points[i] = r.points[i - 1] + v * len;
    }
}

void changeLength(const ShapeInput& in, float peak, GuideShapeResult& r) {
    if (peak <= 0.0f || in.s() == 0.0f)
        return;
    // Full weight at strength 1 gives 1.05 and at -1 gives 0.95. The strength is not clamped here,
    // so the floor of 0.05 stops a large negative value from turning the guide inside out.
    const float f = std::max(peak * in.s() * 0.05f + 1.0f, 0.05f);
    const std::size_t n = in.n();
    if (f < 1.0f) {
        r.points = resamplePolyline(in.p.data(), n, n, f);
        return;
    }
    const float total = polylineLength(in.p.data(), n);
    std::vector<Vec3f> longer = in.p;
    // Growth continues the last segment with one extra point: a length of 10 and f = 1.05 add 0.5.
    // Resampling then brings the count back to n, which other per-point data relies on.
    longer.push_back(in.p[n - 1] + normalized(in.p[n - 1] - in.p[n - 2]) * (total * (f - 1.0f)));
    r.points = resamplePolyline(longer.data(), longer.size(), n, 1.0f);
}

// Channel 1 is aspect, 2 is twist, and other numbers mean width. The next two functions must keep
// the same mapping, or values read from one list would be stored in another.
std::vector<float>& tubeChannelList(TubeSpec& tube, int32_t channel) {
    if (channel == 1)
        return tube.aspect;
    if (channel == 2)
        return tube.twist;
    return tube.width;
}

float tubeChannelAt(const TubeSpec& tube, int32_t channel, float share) {
    if (channel == 1)
        return tube.aspectAt(share);
    if (channel == 2)
        return tube.twistAt(share);
    return tube.widthAt(share);
}

unsigned tubeChannelMask(int32_t channel) {
    if (channel == 1)
        return tubeAspectList;
    if (channel == 2)
        return tubeTwistList;
    return tubeWidthList;
}

// The per-point weights w_i * factor(i) when one is positive, else empty; allocates only then.
template <class Factor>
std::vector<float> positiveWeights(const ShapeInput& in, const Factor& factor) {
    std::vector<float> k;
    for (std::size_t i = 0; i < in.n(); ++i) {
        const float ki = in.w(i) * factor(i);
        if (k.empty()) {
            // Written as a negated test so that a NaN weight also counts as not positive.
            if (!(ki > 0.0f))
                continue;
            // Points before the first positive one keep 0 here. An empty result therefore means
            // the dab misses the guide.
            k.assign(in.n(), 0.0f);
        }
        k[i] = ki;
    }
    return k;
}

// Changes one tube channel by the dab, either by smoothing it or by moving its values. The result
// holds a full tube spec even when nothing came of it, and tubeChanged tells the two apart.
void shapeTube(const ShapeInput& in, GuideShapeResult& r) {
    const float s = in.s();
    if (s == 0.0f)
        return;
    const std::vector<float> k = positiveWeights(in, [&](std::size_t i) {
        return in.profile.empty() ? 1.0f : std::max(in.profile[i], 0.0f);
    });
    if (k.empty())
        return;
    const TubeSpec& old = in.guide.tube;
    const int32_t channel = in.params.tubeChannel;
    const std::size_t n = in.n();
    if (in.params.smoothTubes) {
        // Smoothing uses the size of the strength, capped at 1, so both signs smooth.
        r.tube =
            smoothTubeSpec(old, tubeChannelMask(channel), n, 1, std::min(std::abs(s), 1.0f), &k);
        r.tubeChanged = !tubesEqual(*r.tube, old);
        return;
    }
    r.tube = old;
    const float c = clamp11(s);
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The old list is sampled at the share of each point, giving one value per point whatever
        // its former count. Dividing by n - 1 is fine because shapeGuide turns away guides of
        // fewer than 2 points.
        float v = tubeChannelAt(old, channel, static_cast<float>(i) / static_cast<float>(n - 1));
        if (k[i] > 0.0f) {
            if (channel == 1) {
                const float goal = c > 0.0f ? 0.01f : 1.0f;
                // Aspect moves toward 0.01 for positive strength and toward 1 for negative, at
                // most all the way. From 1 with k = 1 and c = 1 it becomes 1 - 0.99 * 0.1 = 0.901.
                v += (goal - v) * std::min(k[i] * std::abs(c) * 0.1f, 1.0f);
            } else if (channel == 2) {
                v += k[i] * c * 0.1f;
            } else {
                // Width changes by a factor, so thick and thin tubes react in proportion: 2 with k
                // = 1 and c = -1 becomes 1.9. The floor keeps the factor positive.
                v *= std::max(1.0f + k[i] * c * 0.05f, 0.05f);
            }
        }
        values[i] = v;
    }
    std::vector<float>& list = tubeChannelList(*r.tube, channel);
    // Compared before the move below overwrites the list. A list of another count also reads as
    // changed.
    r.tubeChanged = values != list;
    list = std::move(values);
}

// Pointwise painting returns weights per point, the root included, and leaves the blend to the
// caller. Otherwise the guide has one value, blended by its peak weight.
void paint(const ShapeInput& in, float peak, GuideShapeResult& r) {
    const float c = clamp01(in.s());
    if (in.params.pointwise) {
        r.pointWeights = positiveWeights(in, [c](std::size_t) { return c; });
        return;
    }
    const float a = peak * c;
    if (a <= 0.0f)
        return;
    const auto found = in.guide.attributes.find(in.params.attribute);
    // A guide without the attribute starts from 0. With an old value of 0.2, a brush value of 1
    // and a = 0.5 the result is 0.6.
    const float old = found == in.guide.attributes.end() ? 0.0f : found->second;
    r.value = old + a * (in.params.value - old);
}

// Every point turned about the axis through the root; with a profile each by its own share
// of the angle, lengths then put back.
void turnAboutRoot(const ShapeInput& in, const Vec3f& axis, float angle, GuideShapeResult& r) {
    const std::size_t n = in.n();
    r.points.resize(n);
    // The root's own offset is zero, so it stays put at i = 0.
    for (std::size_t i = 0; i < n; ++i)
        r.points[i] = in.p[0] + rotateAboutAxis(in.p[i] - in.p[0], axis, angle * in.m(i));
    // Without a profile the turn is rigid and lengths hold by themselves. Different angles per
    // point bend the segments and would stretch them.
    if (!in.profile.empty())
        r.points = restoreLengths(r.points, segmentLengths(in.p));
}

void twist(const ShapeInput& in, float peak, const Vec3f& normal, GuideShapeResult& r) {
    // One dab turns the guide about its root normal by up to 0.1 radians at a peak weight of 1.
    const float angle = peak * clamp11(in.s()) * 0.1f;
    if (angle == 0.0f)
        return;
    turnAboutRoot(in, normal, angle, r);
}

// Bends the guide at its inner points about one shared axis, so it rolls toward or away from the
// root normal depending on the sign of the strength.
void curl(const ShapeInput& in, const Vec3f& normal, GuideShapeResult& r) {
    const std::size_t n = in.n();
    const Vec3f t = normalized(in.p[1] - in.p[0]);
    Vec3f axis = cross(t, normal);
    // A guide standing straight along the normal gives no usable cross product, so the frame's up
    // vector supplies the axis. If that is parallel too, there is no plane to curl in and the
    // guide is left alone.
    if (length(axis) < 0.001f)
        axis = cross(t, in.guide.frameUp);
    if (length(axis) < 1e-6f)
        return;
    axis = normalized(axis);
    // Dividing by the segment count keeps the curl similar at different point counts: with 10
    // points and full weights, 8 joints of 0.25 / 9 radians make about 0.22 in total.
    const float k = clamp11(in.s()) * 0.25f / static_cast<float>(n - 1);
    MovedPoints out(in.p);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const float a = in.w(i) * k * in.m(i);
        if (a == 0.0f)
            continue;
        // The pivot comes from the working copy, as earlier joints have already moved it. Turning
        // everything beyond it keeps the segments rigid, which is why take() needs no length
        // repair.
        const Vec3f pivot = out.at(i);
        for (std::size_t j = i + 1; j < n; ++j)
            out.set(j, pivot + rotateAboutAxis(out.at(j) - pivot, axis, a));
    }
    r.points = out.take();
}

// Pulls points toward the straight line that continues the first segment.
void straighten(const ShapeInput& in, GuideShapeResult& r) {
    const Vec3f d = normalized(in.p[1] - in.p[0]);
    const float c = clamp01(in.s()) * 0.5f;
    MovedPoints out(in.p);
    float arc = 0.0f;
    for (std::size_t i = 1; i < in.n(); ++i) {
        // Summed before the skip below, since later goals need the full length up to their point
        // even when the brush misses this one.
        arc += length(in.p[i] - in.p[i - 1]);
        const float a = in.w(i) * c * in.mClamped(i);
        if (a <= 0.0f)
            continue;
        // For points (0,0), (1,0), (1,1) the last goal is (2,0). At full weight and strength it
        // moves halfway, to (1.5,0.5), before the lengths are restored.
        const Vec3f goal = in.p[0] + d * arc;
        out.set(i, in.p[i] + (goal - in.p[i]) * a);
    }
    r.points = out.keptLengths();
}

void attract(const ShapeInput& in, GuideShapeResult& r) {
    const float last = static_cast<float>(in.n() - 1);
    MovedPoints out(in.p);
    for (std::size_t i = 1; i < in.n(); ++i) {
        // The share i / last lets the tip follow most and the root stay: full weight and strength
        // move the tip a tenth of the way. Negative strength pushes away from the centre, hence
        // the skip at exactly 0 rather than below it.
        const float a = in.w(i) * clamp11(in.s()) * 0.1f * static_cast<float>(i) / last * in.m(i);
        if (a == 0.0f)
            continue;
        out.set(i, in.p[i] + (in.centre - in.p[i]) * a);
    }
    r.points = out.keptLengths();
}

// Shortens the guide where the brush first reaches the threshold on the way from root to tip; what
// lies beyond that point has no influence.
void cut(const ShapeInput& in, GuideShapeResult& r) {
    const std::size_t n = in.n();
    const float total = polylineLength(in.p.data(), n);
    if (!(total > 0.0f))
        return;
    // Strength 1 cuts from weight 0.5 and strength 0.5 from weight 1. The floor of 0.001 avoids
    // dividing by zero.
    const float threshold = 0.5f / std::max(clamp01(in.s()), 0.001f);
    float before = in.w(0);
    float arc = 0.0f;
    for (std::size_t i = 1; i < n; ++i) {
        const float len = length(in.p[i] - in.p[i - 1]);
        const float wi = in.w(i);
        if (wi >= threshold) {
            // The edge is taken as the middle of the segment that enters the brush: with unit
            // segments, total 4 and point 3 the first inside, the cut is at 2.5 and f = 0.625. If
            // the root itself is inside, arc is 0 and the 0.02 floor leaves a stub.
            const float cutLength = before < threshold ? arc + len * 0.5f : arc;
            const float f = std::max(cutLength / total, 0.02f);
            if (f < 0.999f)
                r.points = resamplePolyline(in.p.data(), n, n, f);
            return;
        }
        arc += len;
        before = wi;
    }
}

void slide(const ShapeInput& in, const Vec3f& normal, GuideShapeResult& r) {
    // Only the root's weight counts, so brushing over the tip does not slide a guide. Negative
    // strength clamps to 0 and does nothing.
    const float g = in.w(0) * clamp01(in.s());
    if (g <= 0.0f || lengthSquared(in.step) == 0.0f || !in.scalp || in.scalp->triangles().empty())
        return;
    const SurfacePoint sp =
        in.scalp->closestPoint(in.p[0] + in.step * g, std::numeric_limits<float>::infinity());
    if (sp.location.face < 0)
        return;
    const Vec3f from = normalized(normal);
    const Vec3f to = normalized(sp.normal);
    r.points.resize(in.n());
    // The root lands on the scalp point found, and the offsets are turned from the old normal to
    // the new one, so the guide keeps its stance on the surface.
    for (std::size_t i = 0; i < in.n(); ++i)
        r.points[i] = sp.position + transportDirection(in.p[i] - in.p[0], from, to);
}

// Turns the guide about its root normal so that its heading follows the stroke; how far it leans
// from the normal does not change.
void direction(const ShapeInput& in, float peak, const Vec3f& normal, GuideShapeResult& r) {
    if (lengthSquared(in.step) == 0.0f)
        return;
    const Vec3f u = normalized(normal);
    Vec3f strokeAcross = in.step - u * dot(in.step, u);
    const Vec3f chord = in.p[in.n() - 1] - in.p[0];
    const Vec3f chordAcross = chord - u * dot(chord, u);
    // A stroke along the normal or a guide standing upright has no heading across the surface, so
    // there is no angle to measure.
    if (length(strokeAcross) < 1e-9f || length(chordAcross) < 1e-6f)
        return;
    if (in.s() < 0.0f)
        strokeAcross = -strokeAcross;
    const Vec3f a = normalized(strokeAcross);
    const Vec3f b = normalized(chordAcross);
    const Vec3f ba = cross(b, a);
    // The normal's part of the cross product gives the signed sine, so atan2 yields the shorter
    // turn with its direction. For a stroke at 90 degrees, full weight and strength turn by half,
    // 45 degrees.
    const double sine = double(u.x) * ba.x + double(u.y) * ba.y + double(u.z) * ba.z;
    const double cosine = double(b.x) * a.x + double(b.y) * a.y + double(b.z) * a.z;
    const float angle = static_cast<float>(std::atan2(sine, cosine)) *
                        std::min(peak * std::abs(in.s()), 1.0f) * 0.5f;
    if (angle == 0.0f)
        return;
    turnAboutRoot(in, u, angle, r);
}

void noise(const ShapeInput& in, GuideShapeResult& r) {
    const float s = in.s();
    if (s < 0.0f) {
        // Negative strength undoes roughness by smoothing, with -1 and below as the full amount.
        r.points = smoothed(in, std::min(-s, 1.0f));
        return;
    }
    const std::size_t n = in.n();
    const float total = polylineLength(in.p.data(), n);
    if (!(total > 0.0f) || s == 0.0f)
        return;
    // The seed depends on the guide's id, so repeated dabs push a guide along the same pattern
    // while other ids get their own.
    const uint64_t seed = hashCombine(hashMix(151084722), in.guide.id);
    const float amplitude = std::min(s, 1.0f) * 0.02f * total;
    MovedPoints out(in.p);
    float arc = 0.0f;
    for (std::size_t i = 1; i < n; ++i) {
        arc += length(in.p[i] - in.p[i - 1]);
        const float a = in.w(i) * in.m(i);
        if (a <= 0.0f)
            continue;
        const float u = arc / total;
        const Vec3f nz = vectorFbmNoise({3.0f * u, 0.5f, 0.25f}, seed, 2);
        const Vec3f t = normalized(in.p[std::min(i + 1, n - 1)] - in.p[i - 1]);
        // Removing the part along the tangent leaves a sideways push. At the tip the tangent comes
        // from the last segment, as there is no next point.
        const Vec3f across = nz - t * dot(nz, t);
        // The last factor fades the noise in from the root: 0.4 at a tenth of the length and 1
        // from a quarter on.
        out.set(i, in.p[i] + across * (a * amplitude * std::min(4.0f * u, 1.0f)));
    }
    r.points = out.keptLengths();
}

} // namespace

float GuideDabWeight::weightAt(const Vec3f& p) const {
    return falloffWeightAt(p, sphere->centre, sphere->radius, sphere->falloff, sphere->weight) *
           factor;
}

// Gives modes that treat the guide as a whole one weight: its most strongly brushed point. Weights
// below 0 and an empty list give 0.
float peakBrushWeight(const std::vector<Vec3f>& points, const GuideDabWeight& weight) {
    float peak = 0.0f;
    for (const Vec3f& p : points)
        peak = std::max(peak, weight.weightAt(p));
    return peak;
}

GuideShapeResult shapeGuide(const HierarchyGuide& guide, const ScalpMesh* scalp,
                            const BrushParams& params, const GuideDabWeight& weight,
                            const Vec3f& centre, const Vec3f& step) {
    GuideShapeResult r;
    const std::vector<Vec3f>& p = guide.points;
    // The modes read p[1] and p[n - 2] and divide by n - 1 without checks of their own, so this
    // test protects them.
    if (p.size() < 2)
        return r;
    // Must stay a named local, because ShapeInput keeps a reference to it.
    const std::vector<float> profile = strengthProfileAlong(p, params);
    const ShapeInput in{guide, p, scalp, params, weight, centre, step, profile};
    switch (params.mode) {
    case BrushMode::comb:
        comb(in, r);
        break;
    case BrushMode::smooth:
        r.points = smoothed(in, clamp01(in.s()));
        break;
    case BrushMode::lift:
        lift(in, peakBrushWeight(p, weight), guideRootNormal(guide, scalp), r);
        break;
    case BrushMode::length:
        changeLength(in, peakBrushWeight(p, weight), r);
        break;
    case BrushMode::shape:
        shapeTube(in, r);
        break;
    case BrushMode::paint:
        paint(in, peakBrushWeight(p, weight), r);
        break;
    case BrushMode::twist:
        twist(in, peakBrushWeight(p, weight), guideRootNormal(guide, scalp), r);
        break;
    case BrushMode::curl:
        curl(in, guideRootNormal(guide, scalp), r);
        break;
    case BrushMode::straighten:
        straighten(in, r);
        break;
    case BrushMode::attract:
        attract(in, r);
        break;
    case BrushMode::erase:
        // Weight and strength decide together: 0.8 * 0.7 = 0.56 erases the guide, 0.8 * 0.6 = 0.48
        // keeps it.
        r.erase = peakBrushWeight(p, weight) * clamp01(in.s()) >= 0.5f;
        break;
    case BrushMode::cut:
        cut(in, r);
        break;
    case BrushMode::slide:
        slide(in, guideRootNormal(guide, scalp), r);
        break;
    case BrushMode::direction:
        direction(in, peakBrushWeight(p, weight), guideRootNormal(guide, scalp), r);
        break;
    case BrushMode::noise:
        noise(in, r);
        break;
    }
    return r;
}

} // namespace velloran
