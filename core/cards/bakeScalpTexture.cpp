/*
 * Bakes a groom into a colour and alpha texture laid out in the scalp's UVs. Strands are first
 * projected to texel-space samples in parallel, each task filling its own slot, and then drawn one
 * after the other in strand order into a shared canvas. The canvas gathers transmittance and
 * weighted colour; the colour sums are then divided by their weights, optionally filled, and the
 * coverage is blurred before everything is converted to 8 bits. Those last steps depend on their
 * order, since each reads what the one before left in the canvas.
 */
#include "cards/bakeScalpTexture.h"

#include "cards/StrandShading.h"
#include "cards/detail/projectStrandOntoScalp.h"
#include "cards/detail/pullPushFill.h"
#include "images/boxBlur.h"
#include "images/sampleEncodings.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velloran {
namespace {

using detail::ScalpSample;

// Used both to split the strands into tasks and to recover a strand's number from its task when
// drawing, so the two places must agree.
constexpr std::size_t strandsPerTask = 256;

// The floor of 1e-6 keeps the reach and strand width derived from the diagonal above zero, even
// for an empty scalp or one whose points coincide.
float scalpDiagonal(const ScalpMesh& scalp) {
    if (scalp.points().empty())
        return 1e-6f;
    Vec3f low = scalp.points().front();
    Vec3f high = low;
    for (const Vec3f& p : scalp.points()) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return std::max(length(high - low), 1e-6f);
}

float uvArea(const ScalpMesh& scalp, std::size_t triangle) {
    const ScalpMesh::Uv& a = scalp.cornerUvs()[triangle * 3];
    const ScalpMesh::Uv& b = scalp.cornerUvs()[triangle * 3 + 1];
    const ScalpMesh::Uv& c = scalp.cornerUvs()[triangle * 3 + 2];
    // Half the cross product of two edges; the absolute value lets mirrored UV triangles count
    // like the others.
    return 0.5f * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
}

bool widthsVary(const StrandSet& strands) {
    const std::vector<float>& widths = strands.widths.get();
    // Written as a negated equality so that a NaN width counts as varying; an empty list does not
    // vary.
    return std::any_of(widths.begin(), widths.end(), [](float w) { return !(w == 1.0f); });
}

// The samples of a run of consecutive strands: sample lists back to back, first[k] .. first[k+1].
struct ProjectedStrands {
    std::vector<ScalpSample> samples;
    // Holds one entry more than the run has strands, so the last strand also finds its end; radius
    // has exactly one per strand.
    std::vector<std::size_t> first;
    std::vector<float> radius;
};

std::vector<ProjectedStrands> projectStrands(const StrandSet& strands,
                                             const detail::ScalpProjection& projection) {
    const uint64_t strandCount = strands.strandCount();
    // Rounds up: 600 strands make 3 tasks of 256, 256 and 88, and no strands make none.
    std::vector<ProjectedStrands> tasks((strandCount + strandsPerTask - 1) / strandsPerTask);
    parallelFor(0, tasks.size(), [&](std::size_t task) {
        ProjectedStrands& out = tasks[task];
        const uint64_t begin = task * strandsPerTask;
        const uint64_t end = std::min<uint64_t>(begin + strandsPerTask, strandCount);
        // Scratch shared by the strands of one task; being local to the task, it needs no lock.
        std::vector<Vec3f> resampled;
        for (uint64_t s = begin; s < end; ++s) {
            out.first.push_back(out.samples.size());
            out.radius.push_back(
                detail::projectStrandOntoScalp(strands, s, projection, out.samples, resampled));
        }
        out.first.push_back(out.samples.size());
    });
    return tasks;
}

// The per-texel accumulation of the strands, drawn one after the other. For the strand being
// drawn each texel keeps its largest coverage and that coverage's distance ratio; the stamp
// (the last strand that touched it) spares clearing them between strands.
struct ScalpCanvas {
    explicit ScalpCanvas(int32_t side)
        : size(side), texels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side)),
          transmittance(texels, 1.0f), weight(texels, 0.0f), color(texels * 3, 0.0f),
          largest(texels, 0.0f), ratio(texels, 0.0f), stamp(texels, -1) {}

    int32_t size;
    // Must stay declared before the vectors, because members initialise in declaration order and
    // each vector is sized from it.
    std::size_t texels;
    // Product of (1 - coverage) over the strands drawn so far; the texel's coverage is 1 minus
    // this.
    std::vector<float> transmittance;
    std::vector<float> weight;
    std::vector<float> color;
    std::vector<float> largest;
    std::vector<float> ratio;
    // Starts at -1, which is no strand's number, so the first strand to reach a texel is seen as
    // new.
    std::vector<int64_t> stamp;
    // Texels reached by the current strand, each listed once; drawStrand composites and then
    // empties it.
    std::vector<std::size_t> touched;
};

int64_t ceilToInt64(float x) { return -detail::floorToInt64(-x); }

// Rasters one segment as a soft-edged capsule. Samples hold the texel position in [0] and [1], the
// half width in [2] and the distance ratio in [3]. Lines thinner than a texel are drawn one texel
// wide but fainter: a half width of 0.1 gives q = 0.5 and f = 0.2, so coverage peaks at 0.2. A
// half width of 2 covers fully up to 1.5 texels from the axis and fades out at 2.5.
void drawSegment(ScalpCanvas& canvas, int64_t strand, const ScalpSample& a, const ScalpSample& b,
                 float halfWidth) {
    const float q = std::max(halfWidth, 0.5f);
    const float f = std::min(2.0f * halfWidth, 1.0f);
    const int64_t last = canvas.size - 1;
    // The box reaches q + 1 past the segment, more than the q + 0.5 at which coverage ends. After
    // clamping, a segment wholly off the canvas leaves an empty range.
    const int64_t x0 = std::max<int64_t>(0, detail::floorToInt64(std::min(a[0], b[0]) - q - 1));
    const int64_t x1 = std::min(last, ceilToInt64(std::max(a[0], b[0]) + q + 1));
    const int64_t y0 = std::max<int64_t>(0, detail::floorToInt64(std::min(a[1], b[1]) - q - 1));
    const int64_t y1 = std::min(last, ceilToInt64(std::max(a[1], b[1]) + q + 1));
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    // Keeps the division below defined when both ends coincide; such a segment draws as a disc,
    // which drawStrand uses for the root footprint.
    const float lengthSquared = std::max(dx * dx + dy * dy, 1e-12f);
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const float cx = static_cast<float>(x) + 0.5f - a[0];
            const float cy = static_cast<float>(y) + 0.5f - a[1];
            const float along = std::clamp((cx * dx + cy * dy) / lengthSquared, 0.0f, 1.0f);
            const float ex = cx - along * dx;
            const float ey = cy - along * dy;
            const float d = std::sqrt(ex * ex + ey * ey);
            const float coverage = f * std::clamp(q + 0.5f - d, 0.0f, 1.0f);
            if (!(coverage > 0.0f))
                continue;
            const auto t = static_cast<std::size_t>(y * canvas.size + x);
            // On a strand's first visit, the maximum left by an earlier strand is discarded and
            // the texel is queued for compositing.
            if (canvas.stamp[t] != strand) {
                canvas.stamp[t] = strand;
                canvas.largest[t] = 0.0f;
                canvas.touched.push_back(t);
            }
            // Takes the maximum rather than the sum, so overlapping segments of one strand do not
            // darken their joint: 0.6 and 0.8 give 0.8. On a tie the earlier segment keeps its
            // ratio.
            if (coverage > canvas.largest[t]) {
                canvas.largest[t] = coverage;
                canvas.ratio[t] = a[3] + along * (b[3] - a[3]);
            }
        }
}

// Draws the strand's segments (skipping those across a UV seam) and its root footprint, then
// composites its coverage and weighs its colour in: strands farther out weigh more.
void drawStrand(ScalpCanvas& canvas, int64_t strand, const ScalpSample* samples, std::size_t count,
                float radius, const Vec3f& color) {
    // Neighbouring samples whose x and y steps add up to more than 5% of the side, 51.2 texels at
    // 1024, are taken to lie on different UV islands; joining them would streak across the
    // texture.
    const float seam = 0.05f * static_cast<float>(canvas.size);
    for (std::size_t k = 1; k < count; ++k) {
        const ScalpSample& a = samples[k - 1];
        const ScalpSample& b = samples[k];
        if (std::fabs(b[0] - a[0]) + std::fabs(b[1] - a[1]) > seam)
            continue;
        drawSegment(canvas, strand, a, b, 0.5f * (a[2] + b[2]));
    }
    // The footprint is drawn only if wider than the root's own half width. It shares the strand's
    // stamp, so it merges with the segments instead of compositing twice.
    if (count > 0 && radius > samples[0][2])
        drawSegment(canvas, strand, samples[0], samples[0], radius);
    for (const std::size_t t : canvas.touched) {
        const float c = canvas.largest[t];
        // A ratio of 0 weighs 1 times the coverage and a ratio of 1 about 20 times, since exp(3)
        // is near 20.1.
        const float g = std::exp(3.0f * canvas.ratio[t]) * c;
        // Two strands of coverage 0.5 leave 0.25, a combined coverage of 0.75.
        canvas.transmittance[t] *= 1.0f - c;
        canvas.weight[t] += g;
        canvas.color[t * 3] += g * color.x;
        canvas.color[t * 3 + 1] += g * color.y;
        canvas.color[t * 3 + 2] += g * color.z;
    }
    // Must be emptied before the next strand, or these texels would be composited again.
    canvas.touched.clear();
}

// The strand's root colour: its first point colour, else its strand colour, else the fallback.
Vec3f rootColor(const StrandShading& shading, const StrandSet& strands, uint64_t strand) {
    // The offsets index the point colours only when there is one per point; a strand without
    // points falls through to the strand colour.
    if (shading.pointColors.size() == strands.pointCount() && strands.strandPointCount(strand) > 0)
        return shading.pointColors[strands.offsets.get()[strand]];
    if (strand < shading.strandColors.size())
        return shading.strandColors[strand];
    return shading.fallbackColor;
}

// Softens the coverage with two box blurs of a radius following the mean root spacing.
void blurCoverage(ScalpCanvas& canvas, const ScalpMesh& scalp, uint64_t strandCount) {
    double uvTotal = 0.0;
    for (std::size_t t = 0; t < scalp.triangles().size(); ++t)
        uvTotal += uvArea(scalp, t);
    const double spacing = uvTotal / static_cast<double>(std::max<uint64_t>(strandCount, 1));
    const int32_t size = canvas.size;
    // Half the mean spacing in texels: a UV area of 1 shared by 10000 strands spaces them 0.01
    // apart, so a side of 1024 gives 5.12, cut to 5.
    const double wanted = std::trunc(static_cast<double>(size) * 0.5 * std::sqrt(spacing));
    const auto radius =
        static_cast<int32_t>(std::clamp(wanted, 0.0, static_cast<double>(size / 16)));
    if (radius <= 0)
        return;
    std::vector<float> coverage(canvas.texels);
    for (std::size_t t = 0; t < canvas.texels; ++t)
        coverage[t] = 1.0f - canvas.transmittance[t];
    std::vector<float> scratch(canvas.texels);
    const auto n = static_cast<std::size_t>(size);
    const BoxBlurPass rows{coverage.data(), scratch.data(), n, radius, size};
    const BoxBlurPass columns{scratch.data(), coverage.data(), n, radius, size};
    // Rows go from coverage to scratch and columns back again, so each pass ends with its result
    // in coverage.
    for (int pass = 0; pass < 2; ++pass) {
        boxBlurRows(0, n, 16, rows);
        boxBlurColumns(0, n, 16, columns);
    }
    for (std::size_t t = 0; t < canvas.texels; ++t)
        canvas.transmittance[t] = 1.0f - coverage[t];
}

uint8_t encodeColor(float linear) {
    return static_cast<uint8_t>(
        std::lroundf(std::clamp(linearToSrgb(linear), 0.0f, 1.0f) * 255.0f));
}

ScalpBake convert(const ScalpCanvas& canvas, const Vec3f& defaultColor) {
    ScalpBake bake;
    bake.size = canvas.size;
    bake.color.resize(canvas.texels * 3);
    bake.alpha.resize(canvas.texels);
    const auto n = static_cast<std::size_t>(canvas.size);
    // Each row writes only its own texels, so rows can run in parallel without locks.
    parallelFor(
        0, n,
        [&](std::size_t row) {
            for (std::size_t t = row * n; t < (row + 1) * n; ++t) {
                const float coverage = std::clamp(1.0f - canvas.transmittance[t], 0.0f, 1.0f);
                bake.alpha[t] = static_cast<uint8_t>(std::lroundf(coverage * 255.0f));
                const bool covered = canvas.weight[t] > 0.0f;
                bake.color[t * 3] = encodeColor(covered ? canvas.color[t * 3] : defaultColor.x);
                bake.color[t * 3 + 1] =
                    encodeColor(covered ? canvas.color[t * 3 + 1] : defaultColor.y);
                bake.color[t * 3 + 2] =
                    encodeColor(covered ? canvas.color[t * 3 + 2] : defaultColor.z);
            }
        },
        16);
    return bake;
}

} // namespace

ScalpBake bakeScalpTexture(const StrandSet& strands, const ScalpMesh& scalp,
                           const ScalpBakeSettings& settings) {
    // Checked first because uvArea indexes the corner UVs of every triangle without testing for
    // them.
    if (scalp.cornerUvs().empty())
        throw std::invalid_argument("the scalp has no UVs to bake the groom into");
    const int32_t size = std::max(settings.size, 8);
    const float diagonal = scalpDiagonal(scalp);
    std::vector<float> texelScales(scalp.triangles().size());
    for (std::size_t t = 0; t < texelScales.size(); ++t) {
        const float worldArea = scalp.triangleAreas()[t];
        // Texels per unit of world length: with a side of 1024, a UV area of 0.01 over a world
        // area of 4 gives 1024 x 0.05 = 51.2. A triangle without area gets 0 instead of a division
        // by zero.
        texelScales[t] = worldArea > 0.0f
                             ? static_cast<float>(size) * std::sqrt(uvArea(scalp, t) / worldArea)
                             : 0.0f;
    }
    detail::ScalpProjection projection;
    // The projection holds plain pointers to the scalp and to the local scale table, so it must
    // not outlive this call.
    projection.scalp = &scalp;
    projection.texelScales = &texelScales;
    projection.size = size;
    projection.reach = settings.reach > 0.0f ? settings.reach : 0.03f * diagonal;
    projection.strandWidth =
        settings.strandWidth > 0.0f ? settings.strandWidth : diagonal / 3000.0f;
    projection.widthsVary = widthsVary(strands);
    const StrandShading shading(strands, settings.defaultColor);
    const std::vector<ProjectedStrands> projected = projectStrands(strands, projection);

    // Drawn serially because the stamps and the touched list can follow only one strand at a time.
    ScalpCanvas canvas(size);
    for (std::size_t task = 0; task < projected.size(); ++task) {
        const ProjectedStrands& run = projected[task];
        for (std::size_t k = 0; k + 1 < run.first.size(); ++k) {
            // Strand 5 of task 2 is 2 x 256 + 5 = 517.
            const uint64_t strand = task * strandsPerTask + k;
            drawStrand(canvas, static_cast<int64_t>(strand), run.samples.data() + run.first[k],
                       run.first[k + 1] - run.first[k], run.radius[k],
                       rootColor(shading, strands, strand));
        }
    }
    // Turns weighted sums into means; texels without weight are skipped to avoid dividing by zero.
    for (std::size_t t = 0; t < canvas.texels; ++t)
        if (canvas.weight[t] > 0.0f)
            for (std::size_t c = 0; c < 3; ++c)
                canvas.color[t * 3 + c] /= canvas.weight[t];
    if (settings.fill)
        detail::pullPushFill(canvas.color, canvas.weight, size);
    blurCoverage(canvas, scalp, strands.strandCount());
    return convert(canvas, settings.defaultColor);
}

} // namespace velloran
