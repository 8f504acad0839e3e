/*
 * Grows hair guides on a scalp mesh from several photographs. The views are prepared into a
 * tracer, roots are picked and classified, and each usable root is traced in two opposite senses,
 * of which one is kept after all roots are scored together. Kept traces become smoothed, evenly
 * resampled guides, with mirrored copies when symmetry is active. The tracer is the shared state:
 * its fields and shell have to be settled before the first root is classified. Look and coverage
 * are estimated last, from the views and the guides grown directly.
 */
#include "reference/guidesFromReference.h"

#include "mesh/ScalpMesh.h"
#include "reference/HairShell.h"
#include "reference/ReferenceTracer.h"
#include "reference/arrowAlignment.h"
#include "reference/buildHairShell.h"
#include "reference/chooseTraceSenses.h"
#include "reference/classifyReferenceRoots.h"
#include "reference/estimateHairLook.h"
#include "reference/estimateHairStyle.h"
#include "reference/hairCoverageAtVertices.h"
#include "reference/makeReferenceTracer.h"
#include "reference/prepareReferenceViews.h"
#include "reference/resampleByLength.h"
#include "reference/scalpDiagonal.h"
#include "reference/scatterReferenceRoots.h"
#include "reference/smoothGuidePoints.h"
#include "reference/traceReferenceGuide.h"
#include "reference/trimToLength.h"
#include "strands/Polyline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

struct Roots {
    // Runs parallel to onPlane: both lists are filled together and share indices.
    std::vector<SurfacePoint> points;
    std::vector<uint8_t> onPlane; // never mirrored
    float spacing = 0.0f;
};

// Takes the caller's roots if there are some, otherwise scatters them. Under active symmetry
// scattered roots are thinned to one side, while explicit roots are all kept and flagged onPlane,
// so they get no mirrored copy.
Roots chooseRoots(const ScalpMesh& scalp, const GuidesFromReferenceOptions& options,
                  const Symmetry& symmetry) {
    Roots roots;
    const bool explicitRoots = !options.roots.empty();
    std::vector<SurfacePoint> candidates;
    if (explicitRoots) {
        const auto& triangles = scalp.triangles();
        const auto& points = scalp.points();
        for (const StrandRoot& r : options.roots) {
            // A root naming a face outside the mesh is dropped, so there can be fewer roots than
            // were passed in.
            if (r.face < 0 || static_cast<std::size_t>(r.face) >= triangles.size())
                continue;
            const auto& t = triangles[static_cast<std::size_t>(r.face)];
            // u and v weigh the second and third corners and the first gets the rest: u = 0.25, v
            // = 0.5 leaves 0.25 for the first.
            candidates.push_back({r,
                                  (1.0f - r.u - r.v) * points[static_cast<std::size_t>(t[0])] +
                                      r.u * points[static_cast<std::size_t>(t[1])] +
                                      r.v * points[static_cast<std::size_t>(t[2])],
                                  scalp.normalAt(r)});
        }
    } else {
        candidates = scatterReferenceRoots(scalp, options.guideCount, options.seed);
    }
    // The side of the square of scalp each candidate would own: area 400 with 100 candidates gives
    // 2. It is taken before one side is dropped, so it describes the density over the whole scalp.
    roots.spacing = std::sqrt(scalp.totalArea() /
                              static_cast<float>(std::max<std::size_t>(1, candidates.size())));
    const bool active = symmetry.isActive();
    for (const SurfacePoint& p : candidates) {
        bool onPlane = true;
        if (active && !explicitRoots) {
            const Vec3f m = symmetry.mirrorPoint(p.position);
            // A point and its reflection are twice its distance to the plane apart. With spacing
            // 2, roots closer than 0.5 to the plane count as on it, since a mirrored copy would
            // nearly coincide with them.
            onPlane = length(p.position - m) < roots.spacing / 2.0f;
            // The other side comes from mirroring the kept one.
            if (!onPlane && p.position.x < m.x)
                continue;
        }
        roots.points.push_back(p);
        roots.onPlane.push_back(onPlane);
    }
    return roots;
}

std::vector<Vec3f> mirroredPoints(const Symmetry& symmetry, const std::vector<Vec3f>& points,
                                  std::size_t count) {
    std::vector<Vec3f> out;
    out.reserve(std::min(count, points.size()));
    for (std::size_t i = 0; i < points.size() && i < count; ++i)
        out.push_back(symmetry.mirrorPoint(points[i]));
    return out;
}

// Turns a trace into a guide; the trace must not be empty, which the length filter in
// guidesFromReference ensures. Trimming precedes resampling so that the final points are spread
// over the shortened curve.
ReferenceGuide guideFrom(const GuideTrace& trace, const SurfacePoint& root,
                         const GuidesFromReferenceOptions& options) {
    std::vector<Vec3f> points = smoothGuidePoints(trace.points, 3);
    // Only traces that ended with the stop "length" are shortened: at lengthKeep 0.8 a curve of
    // length 10 keeps 8.
    if (options.maxLength > 0.0f && trace.stop == "length" && options.lengthKeep < 1.0f)
        points =
            trimToLength(points, options.lengthKeep * polylineLength(points.data(), points.size()));
    points = resampleByLength(points, std::max(options.pointsPerGuide, 2));
    // Pins the start to the root after smoothing and resampling, so the guide begins exactly on
    // the scalp.
    points.front() = root.position;
    return {std::move(points), root.location, -1, trace.meanConfidence, trace.stop};
}

ReferenceGuide mirrorOf(const ReferenceGuide& guide, const Symmetry& symmetry,
                        const ScalpMesh& scalp, int32_t index) {
    ReferenceGuide copy = guide;
    for (Vec3f& p : copy.points)
        p = symmetry.mirrorPoint(p);
    // The scalp need not be symmetric, so the reflected root is moved to the nearest surface
    // point, with no distance limit. Only the first point moves; the others stay pure reflections.
    const SurfacePoint closest = scalp.closestPoint(copy.points.front(), infinity);
    copy.root = closest.location;
    copy.points.front() = closest.position;
    copy.mirrorOf = index;
    return copy;
}

} // namespace

ReferenceGuideResult guidesFromReference(const ScalpMesh& scalp,
                                         const std::vector<ReferenceView>& views,
                                         const GuidesFromReferenceOptions& options) {
    if (scalp.triangles().empty())
        throw std::invalid_argument("guidesFromReference: the scalp has no triangles");
    if (views.empty())
        throw std::invalid_argument("guidesFromReference: no views");
    const auto started = std::chrono::steady_clock::now();
    ReferenceGuideResult result;
    const float S = scalpDiagonal(scalp);

    ReferenceTracer tracer =
        makeReferenceTracer(scalp, prepareReferenceViews(scalp, views, options, S), options, S);
    for (const PreparedView& view : tracer.views) {
        result.edgeLength = std::max(result.edgeLength, view.edgeLength);
        result.hairLength = std::max(result.hairLength, view.hairLength);
    }
    const float M = tracer.maxLength;
    ReferenceLook curl;
    estimateCurlStyle(tracer.views, S, M, options.maxLength, curl);
    // A positive smoothCurls forces the smoothed fields, a negative one uses them only if curls
    // were detected, and 0 keeps the original fields. The swap comes before the shell is built and
    // roots are traced, so both work from the same fields. Views without a smoothed field keep
    // theirs.
    if (options.smoothCurls > 0 || (options.smoothCurls < 0 && curl.curly))
        for (PreparedView& view : tracer.views)
            if (view.smoothField)
                view.field = view.smoothField;
    result.symmetry = tracer.options.symmetry;
    const bool mirrored = tracer.symmetry.isActive();
    result.step = tracer.step;
    result.maxLength = tracer.maxLength;
    result.lift = tracer.lift;
    HairShell shell;
    buildHairShell(shell, tracer);
    // The tracer only points at the local shell, which therefore has to stay alive and in place
    // until tracing is over.
    tracer.shell = &shell;
    result.shellFill = shell.occupiedFraction();

    const Roots roots = chooseRoots(scalp, options, tracer.symmetry);
    const std::size_t n = roots.points.size();
    result.roots = static_cast<int32_t>(n);
    std::vector<int32_t> classes(n, 0);
    classifyReferenceRoots(roots.points, tracer, classes, 4);
    std::vector<GuideTrace> forward(n), backward(n);
    traceReferenceRoots(classes, roots.points, tracer, forward, backward, 1);

    // Maps the compact index k, used by senses and choice, back to the root index i, used by
    // roots, forward and backward. Mixing the two would pair a trace with another root.
    std::vector<uint32_t> traced;
    for (std::size_t i = 0; i < n; ++i) {
        if (classes[i] == 1)
            ++result.notSeen;
        else if (classes[i] == 2)
            ++result.noHair;
        else
            traced.push_back(static_cast<uint32_t>(i));
    }
    const std::size_t t = traced.size();
    const Vec3f up = normalized(options.up);
    const bool arrows =
        std::any_of(tracer.views.begin(), tracer.views.end(),
                    [](const PreparedView& v) { return !v.arrowDirections.empty(); });
    TraceSenses senses{std::vector<Vec3f>(t), std::vector<Vec3f>(t), std::vector<Vec3f>(t),
                       std::vector<float>(t), std::vector<float>(t)};
    for (std::size_t k = 0; k < t; ++k) {
        const std::size_t i = traced[k];
        const GuideTrace& a = forward[i];
        const GuideTrace& b = backward[i];
        const float R = a.supportLength, T = b.supportLength;
        // The floor avoids 0 / 0 when neither sense found support; both shares are then 0.
        // Supports of 6 and 2 give shares of 0.75 and 0.25.
        const float U = R + T > 1e-9f ? R + T : 1e-9f;
        senses.positions[k] = roots.points[i].position;
        senses.tiltA[k] = a.tilt;
        senses.tiltB[k] = b.tilt;
        // The minus sign rewards tilting against up: with up (0, 1, 0), tilt (0, -1, 0) and weight
        // 1 the droop term is +1.
        senses.scoreA[k] = -dot(up, a.tilt) * options.upWeight + R / U;
        senses.scoreB[k] = -dot(up, b.tilt) * options.upWeight + T / U;
        if (!arrows)
            continue;
        // A root that will be mirrored also has to suit the arrows on the other side, so the
        // reflection of the first 8 trace points is scored as well.
        const auto alignment = [&](const GuideTrace& trace) {
            float w = arrowAlignment(tracer.views, trace.points);
            if (mirrored && !roots.onPlane[i])
                w += arrowAlignment(tracer.views, mirroredPoints(tracer.symmetry, trace.points, 8));
            return w * options.arrowWeight;
        };
        senses.scoreA[k] += alignment(a);
        senses.scoreB[k] += alignment(b);
    }
    // The senses are chosen for all roots in one call, so every score has to be filled in first. A
    // nonzero entry selects the backward trace.
    const std::vector<uint8_t> choice = chooseTraceSenses(senses, roots.spacing);

    // Without a configured minimum, a trace has to be at least three tracing steps long.
    const float minimum = options.minLength > 0.0f ? options.minLength : 3.0f * tracer.step;
    std::vector<ReferenceGuide> grown;
    std::vector<uint8_t> grownOnPlane;
    for (std::size_t k = 0; k < t; ++k) {
        const std::size_t i = traced[k];
        const GuideTrace& c = choice[k] ? backward[i] : forward[i];
        if (c.points.size() < 3 || polylineLength(c.points.data(), c.points.size()) < minimum) {
            ++result.tooShort;
            continue;
        }
        grown.push_back(guideFrom(c, roots.points[i], options));
        grownOnPlane.push_back(roots.onPlane[i]);
    }
    // Each copy directly follows its source, and the index is computed before the copy is
    // appended. The first guide lands at 0, its copy at 1 with mirrorOf 0, and the next guide at
    // 2.
    for (std::size_t g = 0; g < grown.size(); ++g) {
        result.guides.push_back(grown[g]);
        if (mirrored && !grownOnPlane[g])
            result.guides.push_back(mirrorOf(grown[g], tracer.symmetry, scalp,
                                             static_cast<int32_t>(result.guides.size() - 1)));
    }

    // This assignment replaces the whole look, so the curl values measured earlier are copied in
    // after it. Mirrored copies are left out of the guides passed here.
    result.look = estimateHairLook(tracer.views, grown, options);
    result.look.curly = curl.curly;
    result.look.curlFraction = curl.curlFraction;
    result.look.curlAngle = curl.curlAngle;
    result.look.curlFrequency = curl.curlFrequency;
    result.look.curlAmplitude = curl.curlAmplitude;
    estimateHairStyle(tracer.views, M, S / 7.0f > M, result.look);

    // The -1 marks vertices that no view counts, because hairCoverageAtVertices leaves those
    // untouched. The mean below skips them: -1, 0.5 and 1 average to 0.75.
    result.vertexCoverage.assign(scalp.points().size(), -1.0f);
    hairCoverageAtVertices(scalp, tracer.views, result.vertexCoverage);
    double covered = 0.0;
    std::size_t seen = 0;
    for (const float c : result.vertexCoverage)
        if (c >= 0.0f) {
            covered += c;
            ++seen;
        }
    result.look.coverage =
        seen > 0 ? static_cast<float>(covered / static_cast<double>(seen)) : 0.0f;

    // An empty field stands in for a missing one, so the three lists stay aligned with the views
    // by index.
    if (options.keepViews)
        for (const PreparedView& view : tracer.views) {
            result.viewFields.push_back(view.field ? *view.field : OrientationField{});
            result.viewMattes.push_back(view.matte);
            result.viewCrops.push_back(view.crop);
        }
    result.seconds = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now() - started)
                                             .count()) /
                     1e9;
    return result;
}

} // namespace velloran
