/*
 * Moves each strand's points toward the weighted mean shape of its neighbours while the root stays
 * fixed. evaluate clears the cached state, finds the neighbours, copies the input and runs
 * blendStrand over the strands in parallel; shapes are read from the input and written to the
 * copy, so the order of strands does not affect the result. The neighbour state is then stored
 * under a weak pointer to the returned strands, which afterAffect can move to the affect blend and
 * blendNeighborsCachedState compares by identity. One mutex guards key and state together.
 */
#include "operators/BlendNeighborsOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "guides/PartLines.h"
#include "operators/BlendNeighborsSearch.h"
#include "operators/ProfileTable.h"
#include "operators/requireStrands.h"
#include "strands/Polyline.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

// Per-thread arrays kept for the thread's life: the accumulated offsets and a resampled
// neighbour.
struct BlendScratch {
    // Weighted sums of the neighbours' point offsets from their own roots, turned into this
    // strand's root frame; entry 0 stays zero.
    std::vector<Vec3f> offsets;
    std::vector<Vec3f> resampled;
};

// d turned by the smallest rotation that takes unit normal b onto unit normal a (half a turn
// about a perpendicular of b when they are opposite); as it is when either is zero.
Vec3f intoRootFrame(const Vec3f& d, const Vec3f& a, const Vec3f& b) {
    if (!(lengthSquared(a) > 0.0f) || !(lengthSquared(b) > 0.0f))
        return d;
    const float c = dot(a, b);
    if (c > 0.999999f)
        return d;
    // The general formula divides by 1 + c, which reaches 0 for opposite normals. Here the part of
    // d along u stays and the rest flips.
    if (c < -0.999999f) {
        const Vec3f u = anyPerpendicular(b);
        return u * (2.0f * dot(d, u)) - d;
    }
    // Rodrigues' rotation about r, whose length is the sine of the angle. For b = (0,0,1), a =
    // (1,0,0) and d = (0,0,1), c is 0, r is (0,1,0) and the result is (1,0,0).
    const Vec3f r = cross(b, a);
    return d * c + cross(r, d) + r * (dot(r, d) / (1.0f + c));
}

struct BlendSettings {
    const StrandSet& input;
    const BlendNeighborsState& state;
    const ScalarField& strength;
    const ProfileTable& profile;
    bool preserveLength;
};

// out starts as a copy of the input, so each early return before the points are written leaves the
// strand as it came.
void blendStrand(const BlendSettings& blend, StrandSet& out, uint64_t s) {
    const StrandSet& input = blend.input;
    const uint64_t n = input.strandPointCount(s);
    if (n < 2)
        return;
    const float w = std::clamp(blend.strength.atStrand(input, s), 0.0f, 1.0f);
    const uint32_t first = blend.state.offsets[s];
    const uint32_t last = blend.state.offsets[s + 1];
    if (!(w > 0.0f) || first == last)
        return;
    thread_local BlendScratch scratch;
    // The scratch outlives the call, so the sums must be zeroed again for each strand.
    scratch.offsets.assign(n, Vec3f{});
    Vec3f* accumulated = scratch.offsets.data();
    const Vec3f& normal = blend.state.rootNormals[s];
    for (uint32_t e = first; e < last; ++e) {
        const uint32_t k = blend.state.neighbours[e];
        const float weight = blend.state.weights[e];
        const Vec3f* q = input.strandPoints(k);
        const uint64_t m = input.strandPointCount(k);
        // Points are paired by index, so a neighbour with another count is first resampled to n
        // points.
        if (m != n) {
            scratch.resampled.resize(n);
            resamplePolylineInto(q, m, scratch.resampled.data(), n, 1.0f);
            q = scratch.resampled.data();
        }
        const Vec3f& other = blend.state.rootNormals[k];
        for (uint64_t j = 1; j < n; ++j)
            accumulated[j] += intoRootFrame(q[j] - q[0], normal, other) * weight;
    }
    const Vec3f* original = input.strandPoints(s);
    Vec3f* p = out.mutableStrandPoints(s);
    const Vec3f root = original[0];
    // The search makes a strand's weights sum to 1, so accumulated holds a mean. An own offset of
    // 2 and a mean of 4 with f = 0.5 give 2 + (4 - 2) * 0.5 = 3.
    for (uint64_t j = 1; j < n; ++j) {
        const float f = w * std::clamp(blend.profile.at(j, n), 0.0f, 1.0f);
        const Vec3f own = original[j] - root;
        p[j] = root + own + (accumulated[j] - own) * f;
    }
    if (!blend.preserveLength)
        return;
    const float before = polylineLength(original, n);
    const float after = polylineLength(p, n);
    // Offsets pulling in opposite ways can cancel to almost no length; such a strand is left
    // unscaled, as the factor would be huge. Otherwise a strand of length 10 blended down to 8 is
    // scaled about its root by 1.25.
    if (before > 1e-8f && after > before * 1e-6f) {
        const float scale = before / after;
        for (uint64_t j = 1; j < n; ++j)
            p[j] = root + (p[j] - root) * scale;
    }
}

// The region channel when it names one value per strand; else none.
const std::vector<float>* regionValues(const StrandSet& strands, const std::string& name) {
    if (name.empty())
        return nullptr;
    const std::vector<float>* values = strands.strandChannel(name);
    return values && values->size() == strands.strandCount() ? values : nullptr;
}

} // namespace

std::string BlendNeighborsOp::typeName() const { return "BlendNeighbors"; }

std::vector<Port> BlendNeighborsOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port BlendNeighborsOp::output() const { return Port{"out", PortType::Curves}; }

PortValue BlendNeighborsOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "BlendNeighbors");
    const ScalpMesh* scalp = context.scalp();
    ScalarField strength(params(), "strength", scalp, nullptr);
    strength.validate(*input);
    const std::vector<float>* regions =
        regionValues(*input, params().getString("regionChannel", "region"));
    // Cleared before any early return, so lists from an earlier evaluation do not linger when this
    // one stores none.
    storeState(nullptr, nullptr);
    if (input->strandCount() < 2) {
        // With fewer than two strands there is nothing to blend, but an empty state is still
        // stored, so the lookup succeeds for the input passed through.
        storeState(input, std::make_shared<const BlendNeighborsState>(
                              emptyBlendNeighbors(input->strandCount())));
        return strandsValue(input);
    }
    // No state is stored on this path, so the lookup fails. A mapped strength goes on, and
    // blendStrand drops its zero strands one by one.
    if (!strength.mapped && !(strength.maxValue() > 0.0f))
        return strandsValue(input);

    // Clamped before the cast, since a negative count would wrap to a huge one: -3 becomes 1. The
    // search also sizes its fixed candidate arrays from maxBlendNeighbors, so the upper bound must
    // hold.
    const auto wanted = static_cast<uint32_t>(
        std::clamp<long long>(params().getInt("neighbors", 4), 1, maxBlendNeighbors));
    const Ramp profile = params().getRamp("profile", Ramp(1.0f));
    const bool preserveLength = params().getBool("preserveLength", true);
    std::shared_ptr<const PartLines> parts;
    if (params().getBool("respectParts", true))
        parts = sharedInput<PartLines>(context.input("parts"));

    auto state = std::make_shared<const BlendNeighborsState>(
        findBlendNeighbors(*input, scalp, parts.get(), regions, wanted));
    auto out = std::make_shared<StrandSet>(*input);
    const ProfileTable table(profile, *input);
    const BlendSettings blend{*input, *state, strength, table, preserveLength};
    StrandSet& written = *out;
    parallelFor(
        0, input->strandCount(), [&](std::size_t s) { blendStrand(blend, written, s); }, 256);
    std::shared_ptr<const StrandSet> result = std::move(out);
    storeState(result, std::move(state));
    return strandsValue(std::move(result));
}

void BlendNeighborsOp::storeState(const std::shared_ptr<const StrandSet>& strands,
                                  std::shared_ptr<const BlendNeighborsState> state) {
    const std::lock_guard<std::mutex> lock(mutex_);
    stateKey_ = strands;
    state_ = std::move(state);
}

void BlendNeighborsOp::afterAffect(std::shared_ptr<const StrandSet> own,
                                   std::shared_ptr<const StrandSet> blended) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // An expired key locks to null, so a null own must not be allowed to match it. The null test
    // in blendNeighborsCachedState serves the same end.
    if (own && stateKey_.lock() == own)
        stateKey_ = blended;
}

bool blendNeighborsCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                               std::shared_ptr<const BlendNeighborsState>& state) {
    const auto* node = dynamic_cast<const BlendNeighborsOp*>(&op);
    if (!node || !strands)
        return false;
    const std::lock_guard<std::mutex> lock(node->mutex_);
    if (!node->state_ || node->stateKey_.lock() != strands)
        return false;
    state = node->state_;
    return true;
}

std::vector<ParamSpec> BlendNeighborsOp::paramSpecs() const {
    using detail::withUnit;
    return {
        ParamSpec("neighbors", 4LL,
                  "Nearest strands (by root, of those every preview holds) each strand blends "
                  "toward, 1-16")
            .range(1.0, 16.0),
        withUnit(ParamSpec("strength", 1.0,
                           "How far each strand moves toward its neighbours' mean shape, 0-1 "
                           "(mappable)")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("profile", Ramp(1.0f), "Amount along the length, root to tip"),
        ParamSpec("preserveLength", true, "Scale the blended strand back to its own length")
            .advanced(),
        ParamSpec("respectParts", true, "Never blend with a strand across a part"),
        ParamSpec("regionChannel", std::string("region"),
                  "Channel numbering each strand's region (an Interpolate's regionMap writes "
                  "region): strands blend only with strands of their own region; empty, or a "
                  "channel the strands lack: across regions")
            .advanced()
            .readsChannel(true),
    };
}

std::vector<std::string> BlendNeighborsOp::graphInputsRead() const {
    // The same test as in evaluate, which asks for the parts only when respectParts is on.
    if (params().getBool("respectParts", true))
        return {"scalp", "parts"};
    return {"scalp"};
}

std::string BlendNeighborsOp::role() const { return "shape"; }

void registerBlendNeighborsOperator(OperatorRegistry& registry) {
    registry.add("BlendNeighbors",
                 OperatorInfo{"deform",
                              "Pulls each strand toward its neighbours' shape for a coherent flow.",
                              "coherent flow neighbours",
                              {}},
                 [] { return std::make_unique<BlendNeighborsOp>(); });
}

} // namespace velloran
