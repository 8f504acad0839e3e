/*
 * Builds axes as runs of kTwistAxisSamples points in one array, either by resampling guides or by
 * averaging the preview strands of each clump. Both builders call measure() once the points are
 * complete. axisRoots reads the first sample of each run, so an axis index times the run length
 * must always find its start.
 */
#include "operators/twistAxes.h"

#include "guides/GuideSet.h"
#include "operators/clump/roundedKey.h"
#include "operators/clump/strandValues.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <unordered_map>

namespace velloran {

namespace {

// The strand's point at parameter t of its point sequence (not its length), linear between
// points; the only point of a one-point strand, zero for an empty one.
Vec3f pointAtParameter(const Vec3f* p, uint64_t n, float t) {
    if (n == 0)
        return {};
    if (n == 1)
        return p[0];
    // With 5 points, t = 0.5 gives 2, the third point. At t = 1 the limit holds lo at 3 and the
    // blend of 1 gives the last point. A negative t must not be passed, as the cast is unsigned.
    const float x = static_cast<float>(n - 1) * t;
    const auto lo = std::min<uint64_t>(static_cast<uint64_t>(x), n - 2);
    return p[lo] + (p[lo + 1] - p[lo]) * (x - static_cast<float>(lo));
}

} // namespace

TwistAxisSamples guideAxes(const GuideSet& guides) {
    TwistAxisSamples axes;
    for (const Guide& guide : guides.guides) {
        // A skipped guide takes no slot, so later axes move up and axis numbers can differ from
        // guide numbers.
        if (guide.points.size() < 2)
            continue;
        const std::size_t start = axes.points.size();
        axes.points.resize(start + kTwistAxisSamples);
        resamplePolylineInto(guide.points.data(), guide.points.size(), axes.points.data() + start,
                             kTwistAxisSamples, 1.0f);
    }
    axes.measure();
    return axes;
}

std::vector<Vec3f> axisRoots(const TwistAxisSamples& axes) {
    std::vector<Vec3f> roots(axes.count());
    for (std::size_t a = 0; a < roots.size(); ++a)
        roots[a] = axes.points[a * kTwistAxisSamples];
    return roots;
}

ClumpAxes clumpAxes(const StrandSet& strands, const float* values) {
    const uint64_t count = strands.strandCount();
    const float* preview = previewValues(strands);
    ClumpAxes result;
    result.strandAxis.assign(count, -1);
    std::unordered_map<int64_t, int64_t> clumpOf;
    std::vector<uint64_t> coreCounts;
    for (uint64_t i = 0; i < count; ++i) {
        const std::optional<int64_t> key = roundedKey(values[i]);
        if (!key || *key < 0)
            continue;
        // Clumps are numbered in order of first appearance: keys 7, 3, 7 give 0, 1, 0.
        const auto [found, added] =
            clumpOf.try_emplace(*key, static_cast<int64_t>(coreCounts.size()));
        if (added)
            coreCounts.push_back(0);
        result.strandAxis[i] = found->second;
        if (inPreview(preview, i))
            ++coreCounts[static_cast<std::size_t>(found->second)];
    }
    // The core strands of each clump, in strand order.
    std::vector<uint64_t> starts(coreCounts.size() + 1, 0);
    // Running sums: core counts 2, 0, 3 give starts 0, 2, 2, 5, so clump c owns the cores from
    // starts[c] up to starts[c + 1].
    for (std::size_t c = 0; c < coreCounts.size(); ++c)
        starts[c + 1] = starts[c] + coreCounts[c];
    std::vector<uint64_t> cores(starts.back());
    std::vector<uint64_t> filled(starts.begin(), starts.end() - 1);
    for (uint64_t i = 0; i < count; ++i)
        if (result.strandAxis[i] >= 0 && inPreview(preview, i))
            cores[filled[static_cast<std::size_t>(result.strandAxis[i])]++] = i;
    // Needs the finished counts. A clump without core strands has nothing to average, so its
    // strands lose their axis; its slot stays, zeroed, to keep the other numbers valid.
    for (uint64_t i = 0; i < count; ++i)
        if (result.strandAxis[i] >= 0 &&
            coreCounts[static_cast<std::size_t>(result.strandAxis[i])] == 0)
            result.strandAxis[i] = -1;

    TwistAxisSamples& axes = result.axes;
    axes.points.assign(coreCounts.size() * kTwistAxisSamples, Vec3f{});
    // Each task writes to its own clump's run and adds the cores in strand order, so the sums do
    // not depend on the threads.
    parallelFor(
        0, coreCounts.size(),
        [&](std::size_t c) {
            if (coreCounts[c] == 0)
                return;
            Vec3f* samples = axes.points.data() + c * kTwistAxisSamples;
            for (uint64_t k = starts[c]; k < starts[c + 1]; ++k) {
                const uint64_t i = cores[k];
                for (std::size_t j = 0; j < kTwistAxisSamples; ++j)
                    samples[j] += pointAtParameter(
                        strands.strandPoints(i), strands.strandPointCount(i),
                        static_cast<float>(j) / static_cast<float>(kTwistAxisSamples - 1));
            }
            const auto share = static_cast<float>(coreCounts[c]);
            for (std::size_t j = 0; j < kTwistAxisSamples; ++j)
                samples[j] = samples[j] / share;
        },
        4);
    axes.measure();
    return result;
}

} // namespace velloran
