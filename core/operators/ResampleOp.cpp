/*
 * Gives strands new point counts and lays their points out anew. evaluate settles one count per
 * strand, either the fixed segment number or a measured one, and hands the counts to
 * resampledStrand; where nothing needs doing it returns the input itself. evaluateIncremental
 * patches the previous output instead, which works only while each changed strand keeps its point
 * count, because the offsets stay those of that output. It returns false when this or another
 * precondition fails.
 */
#include "operators/ResampleOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "operators/clump/strandValues.h"
#include "operators/requireStrands.h"
#include "operators/resampleCounts.h"
#include "operators/resampledStrand.h"
#include "operators/writableCopy.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/mathConstants.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace velloran {

namespace {

enum class ResampleMode { even, length, curvature };

// Unknown text gives nullopt, which evaluate turns into an error and evaluateIncremental into a
// refusal. The names must match the choices in paramSpecs.
std::optional<ResampleMode> resampleMode(const std::string& text) {
    if (text == "even")
        return ResampleMode::even;
    if (text == "length")
        return ResampleMode::length;
    if (text == "curvature")
        return ResampleMode::curvature;
    return std::nullopt;
}

// The curvature mode's largest turn per segment in radians; the parameter's limit keeps it
// above 0.
float maxAngleRadians(const ParamSet& params) {
    return static_cast<float>(params.getNumber("maxAngle", 0.0)) * kRadiansPerDegree;
}

// Full and incremental runs both take their limits from here, so a curvature count is worked out
// by the same rule in either.
SegmentLimits limitsOf(const ParamSet& params, const StrandSet& strands, long long segments) {
    return segmentLimits(strands, previewValues(strands), segments,
                         params.getInt("minSegments", 0));
}

// The automatic modes' point count of every strand.
std::vector<uint64_t> measuredCounts(const ParamSet& params, const EvalContext& context,
                                     const StrandSet& strands, long long segments,
                                     ResampleMode mode) {
    const uint64_t n = strands.strandCount();
    const SegmentLimits limits = limitsOf(params, strands, segments);
    std::vector<uint64_t> counts(n);
    // A curvature count needs only the strand's own points and the limits, so this mode skips the
    // length passes below.
    if (mode == ResampleMode::curvature) {
        const float maxAngle = maxAngleRadians(params);
        parallelFor(
            0, n,
            [&](std::size_t i) {
                counts[i] = curvaturePointCount(strands.strandPoints(i),
                                                strands.strandPointCount(i), maxAngle, limits);
            },
            256);
        return counts;
    }
    // Lengths are measured in a pass of their own because every count is relative to one reference
    // length, which must be known before the first count.
    std::vector<float> lengths(n);
    parallelFor(
        0, n,
        [&](std::size_t i) {
            lengths[i] = polylineLength(strands.strandPoints(i), strands.strandPointCount(i));
        },
        256);
    std::vector<float> counted;
    // Where preview values exist, only strands at 0.5 or above shape the reference, though every
    // strand gets a count from it. Lengths 2, 4 and 9 with preview values 1, 0.5 and 0 leave 2 and
    // 4 to measure by.
    if (const float* preview = previewValues(strands)) {
        for (uint64_t i = 0; i < n; ++i)
            if (preview[i] >= 0.5f)
                counted.push_back(lengths[i]);
    } else {
        counted = lengths;
    }
    const float reference = referenceLength(std::move(counted), context.scale);
    parallelFor(
        0, n,
        [&](std::size_t i) {
            // Segments become points here: 8 segments need 9 points.
            counts[i] = static_cast<uint64_t>(lengthSegments(lengths[i], reference, limits)) + 1;
        },
        256);
    return counts;
}

// Expects one count per strand; an empty set meets any counts.
bool countsMet(const StrandSet& strands, const std::vector<uint64_t>& counts) {
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (strands.strandPointCount(i) != counts[i])
            return false;
    return true;
}

bool everyStrandHas(const StrandSet& strands, uint64_t points) {
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (strands.strandPointCount(i) != points)
            return false;
    return true;
}

// The channel arrays of two sets, paired by name in name order, with the first set's defaults.
struct ChannelPairs {
    // The three lists share one index per channel. The pointers reach into the sets' own arrays,
    // so neither those arrays nor the sets may be resized or dropped while the pairs are in use.
    std::vector<const float*> from;
    std::vector<float*> to;
    std::vector<float> defaults;
};

// Whether both sets have channels of the same names: a full run gives the input's.
bool sameChannelNames(const StrandSet::ChannelMap& input, const StrandSet::ChannelMap& previous) {
    // This form of std::equal compares the lengths too, so one extra channel on either side gives
    // false. The maps are walked in step, which works because both are in name order.
    return std::equal(input.begin(), input.end(), previous.begin(), previous.end(),
                      [](const auto& a, const auto& b) { return a.first == b.first; });
}

// Makes out's channels (out being a copy of previous) private copies of previous's, paired
// with the input's; false when one of previous's does not fit its set.
bool privateChannels(const StrandSet& input, const StrandSet& previous, StrandSet& out,
                     bool perPoint, ChannelPairs& pairs) {
    // Goes by the input's channels alone, so sameChannelNames has to have passed first: a channel
    // found only in the previous output would otherwise stay in the result unnoticed.
    for (const auto& [name, channel] : perPoint ? input.pointChannels : input.strandChannels) {
        std::vector<float>* copy = perPoint ? out.copyPointChannelFrom(name, previous)
                                            : out.copyStrandChannelFrom(name, previous);
        if (!copy)
            return false;
        pairs.from.push_back(channel.values.get().data());
        pairs.to.push_back(copy->data());
        pairs.defaults.push_back(channel.defaultValue);
    }
    return true;
}

// A strand the resampling copies a single point into keeps no interpolated widths or point
// values: as in a new set, 1 and the channel defaults.
void resetUninterpolated(const StrandSet& input, StrandSet& out, uint64_t i, float* widths,
                         const ChannelPairs& pointChannels) {
    // Interpolating takes two points on both sides. A strand of 1 point taken to 5 fails this
    // test, and its five widths become 1.
    if (input.strandPointCount(i) >= 2 && out.strandPointCount(i) >= 2)
        return;
    // Since out began as a copy of the previous output, values from the last run would remain in
    // this span if it were not refilled.
    const uint64_t from = out.offsets.get()[i];
    const uint64_t n = out.strandPointCount(i);
    std::fill_n(widths + from, n, 1.0f);
    for (std::size_t c = 0; c < pointChannels.to.size(); ++c)
        std::fill_n(pointChannels.to[c] + from, n, pointChannels.defaults[c]);
}

} // namespace

std::string ResampleOp::typeName() const { return "Resample"; }

std::vector<Port> ResampleOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port ResampleOp::output() const { return Port{"out", PortType::Curves}; }

PortValue ResampleOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> strands = requireStrands(inputs, 0, "Resample");
    const long long segments = params().getInt("segments", 0);
    const std::optional<ResampleMode> mode = resampleMode(params().getString("mode", ""));
    if (!mode)
        throw GraphError("Resample: mode must be even, length or curvature");
    // Zero segments means "keep each strand's count" only in even mode. The measured modes go on
    // and pass the zero to the segment limits.
    if ((segments == 0 && *mode == ResampleMode::even) || strands->strandCount() == 0)
        return strandsValue(strands);
    // Even mode needs no measuring: 16 segments give every strand a count of 17.
    const std::vector<uint64_t> counts =
        *mode == ResampleMode::even
            ? std::vector<uint64_t>(strands->strandCount(), static_cast<uint64_t>(segments) + 1)
            : measuredCounts(params(), context, *strands, segments, *mode);
    const bool byCurvature = *mode == ResampleMode::curvature;
    // With every count already met, even and length hand back the input with its points where they
    // are. Curvature goes on regardless, since it also decides where the points sit along the
    // bends.
    if (!byCurvature && countsMet(*strands, counts))
        return strandsValue(strands);
    return strandsValue(resampledStrand(*strands, counts, byCurvature));
}

bool ResampleOp::evaluateIncremental(EvalContext&, const std::vector<PortValue>& inputs,
                                     IncrementalInput& record, PortValue& output,
                                     StrandChanges& outputChanges) {
    const std::shared_ptr<const StrandSet> strands = requireStrands(inputs, 0, "Resample");
    const long long segments = params().getInt("segments", 0);
    const std::optional<ResampleMode> mode = resampleMode(params().getString("mode", ""));
    // Length mode is refused because its reference length is taken over many strands: one changed
    // strand could shift the counts of strands that are not listed.
    if (!mode || *mode == ResampleMode::length)
        return false;
    const std::shared_ptr<const StrandChanges> changes = incrementalChanges(record, 0);
    const std::shared_ptr<const StrandSet> previous = sharedInput<StrandSet>(record.previous);
    const uint64_t n = strands->strandCount();
    // When the previous output is the input object itself, it was handed through without
    // resampling and there is no separate result to patch. Strand numbers must also mean the same
    // in both sets, so the strand counts have to agree.
    if (!changes || !previous || previous == strands || n == 0 || previous->strandCount() != n)
        return false;
    const std::shared_ptr<const StrandChanges> listed = sortedUniqueChanges(changes);
    const std::vector<uint32_t>& changed = listed->strands;
    // The list is sorted, so checking its last index covers them all before any is used to reach
    // into the strands.
    if (!changed.empty() && changed.back() >= n)
        return false;

    const bool byCurvature = *mode == ResampleMode::curvature;
    // In these cases evaluate returns the input itself, so patching an earlier resampled copy
    // would give a different result.
    if (!byCurvature &&
        (segments == 0 || everyStrandHas(*strands, static_cast<uint64_t>(segments) + 1)))
        return false;
    // Each listed strand must keep the count it has in the previous output.
    const SegmentLimits limits =
        byCurvature ? limitsOf(params(), *strands, segments) : SegmentLimits{};
    const float maxAngle = byCurvature ? maxAngleRadians(params()) : 0.0f;
    // Workers only ever set the flag and it is read after the loop, so a relaxed store is enough.
    std::atomic<bool> countChanged{false};
    parallelFor(
        0, changed.size(),
        [&](std::size_t k) {
            const uint32_t i = changed[k];
            const uint64_t count =
                byCurvature ? curvaturePointCount(strands->strandPoints(i),
                                                  strands->strandPointCount(i), maxAngle, limits)
                            : static_cast<uint64_t>(segments) + 1;
            // A different count would shift the offsets of every later strand. If strand 3 goes
            // from 9 points to 12, strand 4 would have to start 3 points further on, which a patch
            // in place cannot do.
            if (count != previous->strandPointCount(i))
                countChanged.store(true, std::memory_order_relaxed);
        },
        128);
    if (countChanged.load())
        return false;

    // With nothing listed the previous output still holds, so the same object is passed on without
    // a copy.
    if (changed.empty()) {
        output = strandsValue(previous);
        outputChanges = *changes;
        return true;
    }
    // The workers address widths by point offset, so the previous output must hold one width per
    // point; the channel pairing below likewise relies on equal names.
    if (!sameChannelNames(strands->pointChannels, previous->pointChannels) ||
        !sameChannelNames(strands->strandChannels, previous->strandChannels) ||
        previous->widths.get().size() != previous->pointCount())
        return false;

    // Points and widths private, taken over when the previous output is handed over.
    const std::shared_ptr<StrandSet> out = writableCopy(previous, record);
    // What a full run takes from the input; only points and offsets are the previous output's.
    out->ids = strands->ids;
    out->roots = strands->roots;
    out->instances = strands->instances;
    out->cards = strands->cards;
    out->feathers = strands->feathers;
    ChannelPairs pointChannels;
    ChannelPairs strandChannels;
    if (!privateChannels(*strands, *previous, *out, true, pointChannels) ||
        !privateChannels(*strands, *previous, *out, false, strandChannels))
        return false;
    // The writable array is fetched once, under the set's mutex, before the threads start; they
    // then share the raw pointer.
    float* widths = out->widths.mutate(out->arrayMutex).data();
    // Compared on the input, whose widths need not be stored one per point even though the
    // output's are.
    const bool widthsPerPoint = strands->widths.get().size() == strands->pointCount();
    parallelFor(
        0, changed.size(),
        [&](std::size_t k) {
            // The list has no duplicates, so two workers never write the same strand.
            const uint32_t i = changed[k];
            // Strand channels hold one value per strand, so they are copied across with no
            // resampling.
            for (std::size_t c = 0; c < strandChannels.from.size(); ++c)
                strandChannels.to[c][i] = strandChannels.from[c][i];
            resampleStrandInto(*strands, *out, i, byCurvature, widthsPerPoint, pointChannels.from,
                               pointChannels.to, widths);
            // Has to follow the resampling, so that the defaults are what remains on strands that
            // could not be interpolated.
            resetUninterpolated(*strands, *out, i, widths, pointChannels);
        },
        128);
    output = strandsValue(out);
    outputChanges = *changes;
    return true;
}

std::vector<ParamSpec> ResampleOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // The lower bound of 0 on segments matters: the evaluate methods cast the value to an unsigned
    // count, where a negative number would become enormous.
    return {
        ParamSpec("segments", 16LL,
                  "Segments per strand (points = segments + 1); every Scatter before it grows "
                  "its strands with them (the most any Resample after it asks for; fed nothing, "
                  "it sets the default of every Scatter with none after it). 0: keep each "
                  "strand's")
            .range(0.0, 1024.0)
            .softRange(0.0, 64.0),
        withChoices(ParamSpec("mode", std::string("even"),
                              "even: segments for every strand; curvature: fewer points for "
                              "render and export, fewer for straighter strands, placed where "
                              "they bend; length: fewer for shorter strands"),
                    {"even", "curvature", "length"}),
        ParamSpec("minSegments", 3LL, "With length or curvature: the fewest segments a strand gets")
            .min(1.0)
            .softRange(1.0, 16.0)
            .showWhen("mode", {"length", "curvature"}),
        withUnit(ParamSpec("maxAngle", 15.0,
                           "With curvature: about how far (degrees) a strand may turn per "
                           "segment; smaller keeps curls rounder with more points")
                     .min(0.5)
                     .softRange(1.0, 45.0)
                     .showWhen("mode", {"curvature"}),
                 "angle"),
    };
}

std::string ResampleOp::role() const { return "shape"; }

void registerResampleOperator(OperatorRegistry& registry) {
    registry.add(
        "Resample",
        OperatorInfo{
            "shape", "Evens out the points along each strand.", "points segments cvs even", {}},
        [] { return std::make_unique<ResampleOp>(); });
}

} // namespace velloran
