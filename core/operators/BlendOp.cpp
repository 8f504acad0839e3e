/*
 * Moves the strands of a toward those of b and writes the result into a copy of a. The run method
 * rejects sets whose ids differ, brings both to one point layout, then either starts from a (a
 * full run) or takes over the previous output and rewrites only the strands listed as changed.
 * What can refuse an incremental run, by returning false, comes before the previous output's
 * arrays are taken. The work on one strand is BlendPass::blendStrand; parallel tasks share one
 * pass, which is sound because each writes only its own strand's entries.
 */
#include "operators/BlendOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/BlendLookPlan.h"
#include "operators/ProfileTable.h"
#include "operators/matchingStrands.h"
#include "operators/requireStrands.h"
#include "operators/resampledStrand.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cstring>

namespace velloran {

namespace {

// Order counts as well as content, because strand i of a is later blended with strand i of b: ids
// 1, 2 against 2, 1 are not the same. The test for empty keeps memcmp from being handed null
// pointers, which it may not receive even for a length of 0.
bool sameIds(const StrandSet& a, const StrandSet& b) {
    const std::vector<uint64_t>& x = a.ids.get();
    const std::vector<uint64_t>& y = b.ids.get();
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(uint64_t)) == 0);
}

// The larger point count of each strand; empty when every strand has one count in both.
std::vector<uint64_t> commonPointCounts(const StrandSet& a, const StrandSet& b) {
    std::vector<uint64_t> counts;
    // Equal offsets mean equal counts strand by strand, so the empty result tells run to skip
    // resampling. Otherwise offsets 0, 4, 10 against 0, 6, 10 give the counts 6 and 6, the larger
    // of 4 and 6 and of 6 and 4.
    if (a.offsets.get() == b.offsets.get())
        return counts;
    counts.resize(a.strandCount());
    for (uint64_t i = 0; i < counts.size(); ++i)
        counts[i] = std::max(a.strandPointCount(i), b.strandPointCount(i));
    return counts;
}

// An empty ramp counts as constant: all_of then never calls the test, so keys[0] is not read.
// Values are compared exactly, without a tolerance.
bool constantRamp(const Ramp& ramp) {
    return std::all_of(ramp.keys.begin(), ramp.keys.end(),
                       [&](const RampKey& key) { return key.value == ramp.keys[0].value; });
}

float unitClamped(float v) { return std::clamp(v, 0.0f, 1.0f); }

// What every strand task shares, read-only but for its own strand's entries.
struct BlendPass {
    const StrandSet& a;
    const StrandSet& b;
    const ScalarField& mix;
    const ProfileTable& profile;
    const BlendLookPlan& look;
    Vec3f* points;
    std::vector<float>& widths;
    // Null when no mix channel is wanted.
    float* mixValues;
    bool perPoint;
    bool widthsMixed;
    bool lookIncluded;
    // Incremental runs put a's widths back where they are not mixed.
    bool restoreWidths;

    void blendStrand(uint64_t i) const {
        // Kept per thread to save an allocation for each strand. Values from the strand before may
        // remain after the resize, but the loop below overwrites all n entries before the look
        // reads them.
        thread_local std::vector<float> weights;
        // The strand's own mix, without the profile. It is what the mix channel receives even when
        // the mix is mapped per point.
        const float m = unitClamped(mix.atStrand(a, i));
        if (mixValues)
            mixValues[i] = m;
        // One offset serves a, b and the output, which holds only because run has given a and b
        // the same point counts.
        const uint64_t o = a.offsets.get()[i];
        const uint64_t n = a.strandPointCount(i);
        weights.resize(n);
        const Vec3f* pa = a.points.get().data() + o;
        const Vec3f* pb = b.points.get().data() + o;
        const float* wa = a.widths.get().data() + o;
        const float* wb = b.widths.get().data() + o;
        if (restoreWidths && !widthsMixed)
            std::copy(wa, wa + n, widths.begin() + static_cast<std::ptrdiff_t>(o));
        float sum = 0.0f;
        for (uint64_t k = 0; k < n; ++k) {
            // With a profile of 0.5 and a mix of 0.8 the weight is 0.4, so a coordinate of 1 in a
            // and 3 in b becomes 1 + 2 * 0.4 = 1.8.
            const float w = profile.at(k, n) * (perPoint ? unitClamped(mix.atPoint(a, i, k)) : m);
            weights[k] = w;
            points[o + k] = pa[k] + (pb[k] - pa[k]) * w;
            if (widthsMixed)
                widths[o + k] = wa[k] + (wb[k] - wa[k]) * w;
            sum += w;
        }
        // The look gets the mean weight for per-strand values and the single weights for per-point
        // ones. Weights 0, 0.5 and 1 give a mean of 0.5; a strand without points gets 0 rather
        // than 0 / 0, which would be NaN.
        if (lookIncluded)
            look.apply(i, n == 0 ? 0.0f : sum / static_cast<float>(n), o, n, weights.data());
    }
};

} // namespace

// Both lists must be ascending, or set_union has no defined result. Lists 1, 4 and 4, 7 give 1, 4,
// 7; run relies on the last entry being the largest.
std::vector<uint32_t> unionOfIndices(const std::vector<uint32_t>& x,
                                     const std::vector<uint32_t>& y) {
    std::vector<uint32_t> merged;
    merged.reserve(x.size() + y.size());
    std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(merged));
    return merged;
}

std::string BlendOp::typeName() const { return "Blend"; }

std::vector<Port> BlendOp::inputs() const {
    return {Port{"a", PortType::Strands}, Port{"b", PortType::Strands}};
}

bool BlendOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                  const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    std::shared_ptr<const StrandSet> a = requireStrands(inputs, 0, "Blend");
    std::shared_ptr<const StrandSet> b = requireStrands(inputs, 1, "Blend");
    if (!sameIds(*a, *b))
        throw GraphError("Blend: a and b must be the same strands (branch both from one node, "
                         "e.g. Interpolate; no Scatter, Length cut or Merge in between)");
    // From here on a and b share one layout. Resampling can change the layout of the whole set, so
    // an incremental run is refused instead.
    if (const std::vector<uint64_t> counts = commonPointCounts(*a, *b); !counts.empty()) {
        if (record)
            return false;
        a = resampledStrand(*a, counts, false);
        b = resampledStrand(*b, counts, false);
    }
    ScalarField mix(params(), "mix", context.scalp(), nullptr);
    mix.validate(*a);
    const Ramp profile = params().getRamp("profile", Ramp(1.0f));
    const ProfileTable table(profile, *a);
    const std::string mixChannel = params().getString("mixChannel", "");
    // Anything but "shape" includes the look, the empty fallback too.
    const bool lookIncluded = params().getString("include", "") != "shape";

    // Stays null in a full run, so the later tests of it choose between the two kinds of run.
    std::shared_ptr<const StrandSet> previous;
    std::vector<uint32_t> changed;
    if (record) {
        const auto aChanges = sortedUniqueChanges(incrementalChanges(*record, 0));
        const auto bChanges = sortedUniqueChanges(incrementalChanges(*record, 1));
        if (aChanges && bChanges)
            previous = matchingStrands(record->previous, *a);
        // A mix that is not strand-local could change on strands neither list names, and those
        // would keep outdated values.
        if (!previous || !mix.isStrandLocal())
            return false;
        changed = unionOfIndices(aChanges->strands, bChanges->strands);
        // The list is ascending, so checking its last entry covers all of them before they are
        // used as indices.
        if (!changed.empty() && changed.back() >= a->strandCount())
            return false;
        // Nothing to rewrite: the previous output is passed on as it is, with an empty change
        // list.
        if (changed.empty()) {
            output = strandsValue(previous);
            *outputChanges = StrandChanges(std::vector<uint32_t>{});
            return true;
        }
    }

    auto out = std::make_shared<StrandSet>(*a);
    // Gives the plan and the mix channel their arrays to write. An incremental run copies the
    // previous output's channel, so unlisted strands keep their blended values; a full run opens
    // a's channel or adds one filled with the default.
    const OutputChannelOpener open = [&](bool perPoint, const std::string& name, bool presentOnA,
                                         float defaultValue) {
        if (previous)
            return perPoint ? out->copyPointChannelFrom(name, *previous)
                            : out->copyStrandChannelFrom(name, *previous);
        if (presentOnA)
            return perPoint ? out->mutablePointChannel(name) : out->mutableStrandChannel(name);
        return &(perPoint ? out->addPointChannel(name, defaultValue)
                          : out->addStrandChannel(name, defaultValue));
    };
    float* mixValues = nullptr;
    if (!mixChannel.empty()) {
        std::vector<float>* values = open(false, mixChannel, false, 0.0f);
        if (!values)
            return false;
        mixValues = values->data();
    }
    const bool perPoint = mix.perPoint();
    // The third argument says whether weights can differ along a strand: not with a constant
    // profile and one mix per strand.
    const BlendLookPlan plan =
        lookIncluded ? buildBlendLookPlan(*a, *b, !constantRamp(profile) || perPoint, open)
                     : BlendLookPlan{};
    if (!plan.ok)
        return false;
    // Taken over only once nothing can refuse, so a refusal leaves the previous output whole.
    out->invalidateCaches();
    if (previous) {
        // The unlisted strands already hold their results in these arrays.
        const std::shared_ptr<StrandSet> taken = writableCopy(previous, *record);
        out->takePoints(*taken);
        out->takeWidths(*taken);
    }
    // A full run writes every point, so the copy of a's is skipped.
    Vec3f* points = (previous ? out->points.mutate(out->arrayMutex) : out->detachPoints()).data();
    std::vector<float>& widths = out->widths.mutate(out->arrayMutex);
    // Widths are mixed only when both sets have one per point, since blendStrand indexes them by
    // point.
    const bool widthsMixed =
        a->widths.get().size() == a->pointCount() && b->widths.get().size() == b->pointCount();
    const BlendPass pass{
        *a,       *b,          mix,          table,
        plan,     points,      widths,       mixValues,
        perPoint, widthsMixed, lookIncluded, previous && a->widths.get().size() == widths.size()};
    // The indices are unique, so no two tasks write the same strand. The list is moved into the
    // output changes only after the loop has read it.
    if (previous) {
        parallelFor(
            0, changed.size(), [&](std::size_t k) { pass.blendStrand(changed[k]); }, 128);
        *outputChanges = StrandChanges(std::move(changed));
    } else {
        parallelFor(
            0, a->strandCount(), [&](std::size_t i) { pass.blendStrand(i); }, 256);
    }
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> BlendOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        withUnit(ParamSpec("mix", 0.5, "0: a, 1: b (mappable, per point)").softRange(0.0, 1.0),
                 "fraction"),
        ParamSpec("profile", Ramp(1.0f), "Mix along the length, root to tip"),
        withChoices(ParamSpec("include", std::string("shapeAndLook"),
                              "What moves toward b: the shape (points, widths) and the look "
                              "(HairColor's color, melanin, redness, roughness), or the shape "
                              "alone; IDs and other channels always stay a's"),
                    {"shapeAndLook", "shape"}),
        ParamSpec("mixChannel", std::string("blend"),
                  "Per-strand channel receiving the mix, e.g. for the shader (empty: none)")
            .advanced()
            .writesChannel(),
    };
}

// Listed because run hands the scalp to the mix field.
std::vector<std::string> BlendOp::graphInputsRead() const { return {"scalp"}; }

std::string BlendOp::role() const { return "utility"; }

void registerBlendOperator(OperatorRegistry& registry) {
    registry.add("Blend",
                 OperatorInfo{"utility",
                              "Mixes two looks of the same strands (dry to wet).",
                              "mix looks wet dry",
                              {}},
                 [] { return std::make_unique<BlendOp>(); });
}

} // namespace velloran
