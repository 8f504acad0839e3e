/*
 * Grows a guide as a polyline: the root, a point lifted off the scalp, then one point for each
 * step taken. A scan of the views around the root gives the first direction. Each step then
 * samples the views at the current point, picks a direction by least eigenvector, or by a droop
 * where nothing is seen, limits the turn, and corrects the new point against scalp, colliders and
 * shell. Preferences are summed as costs in one symmetric 3x3 matrix, where a positive outer
 * product repels a direction and a negative one attracts it.
 */
#include "reference/traceReferenceGuide.h"

#include "mesh/ScalpMesh.h"
#include "reference/HairShell.h"
#include "reference/ReferenceTracer.h"
#include "reference/smallestEigenvector.h"
#include "reference/turnToward.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

using Matrix = std::array<double, 9>;

void addOuter(Matrix& m, const Vec3f& a, double w) {
    const double c[3] = {a.x, a.y, a.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[static_cast<std::size_t>(3 * i + j)] += w * c[i] * c[j];
}

void addIdentity(Matrix& m, double w) {
    m[0] += w;
    m[4] += w;
    m[8] += w;
}

double quadratic(const Matrix& m, const Vec3f& d) {
    const double c[3] = {d.x, d.y, d.z};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sum += c[i] * m[static_cast<std::size_t>(3 * i + j)] * c[j];
    return sum;
}

Vec3f leastEigenvector(const Matrix& m) {
    std::array<float, 9> f;
    for (std::size_t i = 0; i < 9; ++i)
        f[i] = static_cast<float>(m[i]);
    return smallestEigenvector(f);
}

Vec3f perpendicularOf(const Vec3f& n) {
    const Vec3f axis = std::fabs(n.x) >= 0.9f ? Vec3f{0.0f, 1.0f, 0.0f} : Vec3f{1.0f, 0.0f, 0.0f};
    return normalized(cross(n, axis));
}

Vec3f alongSurface(const Vec3f& v, const Vec3f& n) { return v - n * dot(n, v); }

constexpr int tiltSamples = 11;

// The tilt of the root along the scalp that the views agree with best, over 12 directions.
Vec3f initialTilt(const ReferenceTracer& tracer, const Vec3f& start, const Vec3f& n,
                  const Vec3f& t0, const Vec3f& b) {
    const double pi = 3.14159265358979323846;
    std::array<DirectionSample, tiltSamples> best{}, current{};
    double bestScore = -1e30;
    for (int j = 0; j < 12; ++j) {
        // Twelve angles 15 degrees apart cover a half turn, which is enough because the samples
        // run from -5 to 5 steps and so cover the opposite sense too.
        const float phi = static_cast<float>(j * pi / 12.0);
        const Vec3f d = std::cos(phi) * t0 + std::sin(phi) * b;
        double score = 0.0;
        for (int k = -5; k <= 5; ++k) {
            DirectionSample& s = current[static_cast<std::size_t>(k + 5)];
            s = tracer.sample(start + n * tracer.step + d * (static_cast<float>(k) * tracer.step));
            score += s.weight - 2.0 * quadratic(s.tensor, d);
        }
        if (score > bestScore) {
            bestScore = score;
            best = current;
        }
    }
    Matrix a{};
    double weight = 0.0;
    for (const DirectionSample& s : best) {
        for (std::size_t i = 0; i < 9; ++i)
            a[i] += s.tensor[i];
        weight += s.weight;
    }
    // The floor of 0.3 * 11 = 3.3 keeps sparse evidence weak: a total weight of 1 is divided by
    // 3.3, not by 1.
    const double scale = 1.0 / std::max(weight, 0.3 * tiltSamples);
    for (double& v : a)
        v *= scale;
    // With an empty tensor the costs are 1.05 along n, 0.05 along b and 0 along t0, so t0 wins;
    // views have to outweigh that 0.05 to turn the tilt.
    addOuter(a, n, 1.0);
    addIdentity(a, 0.05);
    addOuter(a, t0, -0.05);
    Vec3f e = leastEigenvector(a);
    // An eigenvector has no sign: lean it toward the fall, so a root nobody sees falls.
    if (dot(e, t0) < 0.0f)
        e = -e;
    const Vec3f flat = alongSurface(e, n);
    Vec3f tilt = length(flat) > 1e-4f ? normalized(flat) : t0;
    if (length(tilt) < 0.5f)
        tilt = perpendicularOf(n);
    return tilt;
}

// The number of steps for the length; none when the step cannot divide it.
int stepCount(float maxLength, float step) {
    // Written as a negation so that NaN is refused as well.
    if (!(step > 0.0f))
        return 0;
    const double quotient = std::ceil(static_cast<double>(maxLength) / step);
    // Bounding by the maximum minus 2 keeps the 2 added below from overflowing int.
    if (!std::isfinite(quotient) || quotient > std::numeric_limits<int>::max() - 2)
        return 0;
    return static_cast<int>(quotient) + 2;
}

// The next direction from the views' tensor and the soft preferences.
Vec3f seenDirection(const ReferenceTracer& tracer, const DirectionSample& s, const Vec3f& d,
                    const Vec3f& o, const Vec3f& down, float h, float walked) {
    Matrix a = s.tensor;
    // Together these two cost straightness times the squared sine of the angle to d: nothing
    // straight on, the full amount at a right angle.
    addIdentity(a, tracer.options.straightness);
    addOuter(a, d, -tracer.options.straightness);
    // 1 on the scalp and 0 from a tenth of scalpSize up: for size 1.4 a height of 0.07 gives 0.5.
    const float near = std::clamp(1.0f - h / (0.1f * tracer.scalpSize), 0.0f, 1.0f);
    // Grows over the first three steps, so the surface term does not flatten the guide as it
    // leaves the root.
    const float ramp = std::clamp(walked / (3.0f * tracer.step), 0.0f, 1.0f);
    addOuter(a, o, near * ramp * tracer.surfaceWeight);
    if (tracer.gravityWeight > 0.0f) {
        // Near the scalp the part of down that points through it is taken out; if little remains,
        // gravity gives no usable direction and is skipped.
        const Vec3f g = down - o * (dot(down, o) * near);
        if (length(g) > 0.1f) {
            addIdentity(a, tracer.gravityWeight);
            addOuter(a, normalized(g), -tracer.gravityWeight);
        }
    }
    const Vec3f e = leastEigenvector(a);
    // Of the eigenvector's two senses the one continuing d is taken, or the trace could turn back
    // on itself.
    return dot(e, d) < 0.0f ? -e : e;
}

// x kept `lift` over the surface of `mesh` (its inner side for sign -1).
Vec3f keepOutside(const ScalpMesh& mesh, const Vec3f& x, float sign, float lift, float reach) {
    const SurfacePoint cp = mesh.closestPoint(x, reach);
    if (cp.location.face < 0)
        return x;
    // Signed height: at -0.03 with a lift of 0.01 and sign 1, x moves 0.04 along the normal.
    const float height = sign * dot(x - cp.position, cp.normal);
    return height < lift ? x + cp.normal * (sign * (lift - height)) : x;
}

} // namespace

GuideTrace traceReferenceGuide(const ReferenceTracer& tracer, const SurfacePoint& root,
                               float sign) {
    const ScalpMesh& scalp = *tracer.scalp;
    const float step = tracer.step, lift = tracer.lift;
    GuideTrace trace;
    const Vec3f n = normalized(root.normal);
    const Vec3f down = -normalized(tracer.options.up);
    trace.points.push_back(root.position);
    const Vec3f start = root.position + n * lift;
    const Vec3f fall = alongSurface(down, n);
    const Vec3f t0 = length(fall) > 1e-4f ? normalized(fall) : perpendicularOf(n);
    const Vec3f b = normalized(cross(n, t0));
    const Vec3f tilt = initialTilt(tracer, start, n, t0, b);
    trace.tilt = tilt * sign;
    // n and tilt are perpendicular unit vectors, so this direction rises 25 degrees over the
    // scalp.
    const float tan25 = 0.46630765815f;
    Vec3f d = normalized(tan25 * n + sign * tilt);
    trace.points.push_back(start);
    float walked = lift;

    const int N = stepCount(tracer.maxLength, step);
    const int patience = std::max(3, N / 4);
    trace.stop = "length";
    Vec3f c = start;
    int seen = 0, unseen = 0;
    double support = 0.0;
    const float reach = lift * 4.0f + step;
    for (int k = 0; k < N; ++k) {
        const DirectionSample s = tracer.sample(c);
        if (s.offHair > 0 && s.offHair >= s.onHair) {
            trace.stop = "mask";
            break;
        }
        const SurfacePoint closest = scalp.closestPoint(c, std::numeric_limits<float>::infinity());
        const float h = length(c - closest.position);
        // The offset cannot be normalized at zero height, and below the surface it points inward;
        // in both cases the normal serves as the outward direction.
        Vec3f o = h > 1e-6f ? (c - closest.position) / h : closest.normal;
        if (dot(o, closest.normal) < 0.0f)
            o = closest.normal;
        Vec3f e;
        if (s.views != 0) {
            ++seen;
            support += std::min(s.weight, 1.0);
            unseen = 0;
            e = seenDirection(tracer, s, d, o, down, h, walked);
        } else {
            // Only blind steps in a row count: with a patience of 5 the sixth stops the trace
            // before it moves.
            if (++unseen > patience) {
                trace.stop = "unseen";
                break;
            }
            e = normalized(d + 0.05f * down);
        }
        e = turnToward(d, e, 0.5235988f);
        Vec3f x = keepOutside(scalp, c + step * e, 1.0f, lift, reach);
        const auto& colliders = tracer.options.colliders;
        for (std::size_t i = 0; i < colliders.size() && i < tracer.colliderSigns.size(); ++i)
            if (colliders[i] && tracer.colliderSigns[i] != 0.0f)
                x = keepOutside(*colliders[i], x, tracer.colliderSigns[i], lift, reach);
        if (tracer.shell && !tracer.shell->contains(x)) {
            bool inside = false;
            for (int m = 1; m <= 3 && !inside; ++m) {
                const Vec3f back = x - o * (0.5f * static_cast<float>(m) * step);
                if (tracer.shell->contains(back)) {
                    x = back;
                    inside = true;
                }
            }
            if (!inside) {
                trace.stop = "shell";
                break;
            }
        }
        // The pushes may have changed the step, so direction and length come from the move really
        // made; a move they cancelled has no direction and ends the trace.
        const Vec3f moved = x - c;
        const float g = length(moved);
        if (g < 1e-8f) {
            trace.stop = "scalp";
            break;
        }
        d = moved / g;
        c = x;
        trace.points.push_back(x);
        walked += g;
        if (walked >= tracer.maxLength) {
            trace.stop = "length";
            break;
        }
    }
    trace.supportLength = static_cast<float>(step * support);
    trace.meanConfidence = seen > 0 ? static_cast<float>(support / seen) : 0.0f;
    // The point up to three steps past the lifted start redefines the tilt. With no step taken the
    // flat part is about zero and the initial tilt stays.
    const Vec3f& towards = trace.points[std::min<std::size_t>(4, trace.points.size() - 1)];
    const Vec3f flat = alongSurface(towards - root.position, n);
    if (length(flat) > 1e-8f)
        trace.tilt = normalized(flat);
    return trace;
}

void traceReferenceRoots(const std::vector<int32_t>& classes,
                         const std::vector<SurfacePoint>& roots, const ReferenceTracer& tracer,
                         std::vector<GuideTrace>& forward, std::vector<GuideTrace>& backward,
                         std::size_t grain) {
    // Each index writes only its own entries, so chunks do not collide; both outputs must already
    // have as many entries as roots.
    parallelFor(
        0, roots.size(),
        [&](std::size_t i) {
            if (classes[i] != 0)
                return;
            forward[i] = traceReferenceGuide(tracer, roots[i], 1.0f);
            backward[i] = traceReferenceGuide(tracer, roots[i], -1.0f);
        },
        grain);
}

} // namespace velloran
