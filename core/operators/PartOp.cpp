/*
 * Leans strands away from part lines. run picks the lines, painted ones from the graph or ones
 * autoPartLines finds in the input strands; partStrand then weighs a strand's distance to its
 * nearest line, and leanStrand turns its segments. With no usable lines or no scalp, the input set
 * passes through unchanged. storeState remembers which strands a result holds, afterAffect moves
 * that key to a blended set, and partCachedState compares against it, all three under the node's
 * mutex.
 */
#include "operators/PartOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "guides/resolveParts.h"
#include "mesh/ScalpMesh.h"
#include "operators/ProfileTable.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <optional>

namespace velloran {

namespace {

bool isAutoMode(const ParamSet& params) {
    return params.getString("partsFrom", "painted") == "auto";
}

// What one Part evaluation leans the strands by.
struct PartSettings {
    // Held by reference, so run's locals behind these have to outlive the reshapeStrands call.
    const ScalpMesh& scalp;
    const PartLines& lines;
    const ScalarField& strength;
    const ProfileTable& profile;
    const std::string& filter;
    float width;
};

// Leans strand s in place, or leaves it as it is when a test below finds nothing to turn it by or
// no valid place on the scalp.
void partStrand(const PartSettings& part, StrandSet& strands, uint64_t s) {
    const uint64_t n = strands.strandPointCount(s);
    const StrandRoot& root = strands.roots.get()[s];
    if (n < 2 || root.face < 0 || static_cast<uint64_t>(root.face) >= part.scalp.triangles().size())
        return;
    const Vec3f query = part.scalp.restPositionAt(root, strands.strandPoints(s)[0]);
    const PartHit hit = part.lines.nearest(query, part.filter);
    if (hit.side == 0)
        return;
    const float d = hit.distance;
    // The negated comparison turns away a NaN distance too; the test on f below works the same
    // way.
    if (!(d < part.width))
        return;
    const float st = std::clamp(part.strength.atStrand(strands, s), 0.0f, 1.0f);
    const Vec3f away = part.lines.awayDirection(hit, part.scalp.normalAt(root));
    // The lean falls off with the square of closeness: with width 1.5 and d 0.75, closeness is
    // 0.5, and full strength gives f = 0.25.
    const float closeness = 1.0f - d / part.width;
    const float f = closeness * closeness * st;
    if (!(f > 0.0f) || away == Vec3f{})
        return;
    leanStrand(strands.mutableStrandPoints(s), n, away, f, part.profile);
}

} // namespace

void leanStrand(Vec3f* p, uint64_t n, const Vec3f& a, float f, const ProfileTable& profile) {
    // Segments are measured on the old points, but p[k - 1] has already moved when segment k is
    // reached, so its old position is carried separately.
    Vec3f previousOld = p[0];
    for (uint64_t k = 1; k < n; ++k) {
        const Vec3f old = p[k];
        const Vec3f e = old - previousOld;
        previousOld = old;
        const float l = length(e);
        // A zero-length segment has no direction to normalise, so its point follows the one before
        // it.
        if (l == 0.0f) {
            p[k] = p[k - 1];
            continue;
        }
        const float o = std::clamp(profile.at(k, n) * f, 0.0f, 1.0f);
        const Vec3f along = e / l;
        // Blends the old direction with a; the result is rescaled to length l below. With along
        // (1, 0, 0), a (0, 0, 1), o 0.5 and l 2, v is (0.5, 0, 0.5), vl is about 0.707 and the
        // segment becomes about (1.414, 0, 1.414).
        Vec3f v = along * (1.0f - o) + a * o;
        const float vl = length(v);
        // When a is opposite to along and o is near 0.5, the two cancel; the old direction is then
        // kept instead of dividing by almost nothing.
        if (vl < 1e-6f)
            p[k] = p[k - 1] + along * l;
        else
            p[k] = p[k - 1] + v * (l / vl);
    }
}

std::shared_ptr<const PartLines> autoPartLines(const ParamSet& params, const StrandSet& strands,
                                               const ScalpMesh& scalp) {
    const float minLength = static_cast<float>(params.getNumber("minLength", 0.15));
    const float splitAngle = static_cast<float>(params.getNumber("splitAngle", 90.0));
    const PartSet parts = resolveParts(strands, scalp, splitAngle, minLength);
    if (parts.parts.empty())
        return nullptr;
    return std::make_shared<const PartLines>(parts, scalp);
}

std::shared_ptr<const PartLines> partLinesFor(const ParamSet& params, const StrandSet& strands,
                                              const ScalpMesh& scalp,
                                              std::shared_ptr<const PartLines> painted) {
    // run selects its lines by the same rule in its own code, so a change to the rule belongs in
    // both places.
    if (isAutoMode(params))
        return autoPartLines(params, strands, scalp);
    return painted && !painted->names.empty() ? std::move(painted) : nullptr;
}

std::string PartOp::typeName() const { return "Part"; }

std::vector<Port> PartOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

bool PartOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                 const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Part");
    const ScalpMesh* scalp = context.scalp();
    const bool autoMode = isAutoMode(params());
    std::shared_ptr<const PartLines> lines;
    if (autoMode) {
        // Automatic lines come from the flow of the whole set, so one changed strand can shift
        // them for others. The incremental run is declined before output or state is touched.
        if (record)
            return false;
        if (scalp)
            lines = autoPartLines(params(), *input, *scalp);
    } else {
        lines = sharedInput<PartLines>(context.input("parts"));
    }

    // Passing through still stores state: in auto mode the input set becomes the key with null
    // lines, so partCachedState answers true without lines. A missing scalp alone gives no
    // warning.
    if (!lines || lines->names.empty() || !scalp) {
        if (record)
            return false;
        if (autoMode && scalp)
            context.warn("no parts found: the hair it takes splits nowhere by splitAngle over "
                         "minLength; the strands pass through");
        else if (!autoMode && (!lines || lines->names.empty()))
            context.warn("no parts drawn: draw some with the Part tool; the strands pass through");
        output = strandsValue(input);
        storeState(output, autoMode, nullptr);
        return true;
    }

    const float width = static_cast<float>(params().getNumber("width", 1.5));
    ScalarField strength(params(), "strength", scalp, nullptr);
    strength.validate(*input);
    const Ramp profile = params().getRamp("profile", Ramp(1.0f));
    // A part name left over from painted mode must not filter the lines found automatically.
    const std::string filter = autoMode ? std::string() : params().getString("part", "");

    const RewriteStart start =
        beginIncrementalRewrite(record, *input, strength.isStrandLocal(), output, outputChanges);
    if (start.step == RewriteStart::Step::handedOn)
        storeState(output, false, nullptr);
    if (start.ends())
        return start.result();
    auto out = start.writableOutput(*input, PointWrites::reshaped);
    const ProfileTable table(profile, *out);
    const PartSettings part{*scalp, *lines, strength, table, filter, width};
    StrandSet& written = *out;
    reshapeStrands(start.rewrite, written, *input, outputChanges,
                   [&](std::size_t s) { partStrand(part, written, s); });
    // output is assigned first because storeState takes its key from it.
    output = strandsValue(std::move(out));
    storeState(output, autoMode, lines);
    return true;
}

void PartOp::storeState(const PortValue& result, bool autoMode,
                        std::shared_ptr<const PartLines> lines) {
    // Key, lines and mode change under one lock, so a reader cannot pair one run's lines with
    // another run's strands. The key is weak and does not keep the strands alive.
    const std::lock_guard<std::mutex> lock(mutex_);
    stateKey_ = sharedInput<StrandSet>(result);
    autoLines_ = autoMode ? std::move(lines) : nullptr;
    autoMode_ = autoMode;
}

void PartOp::afterAffect(std::shared_ptr<const StrandSet> own,
                         std::shared_ptr<const StrandSet> blended) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // An expired key locks to null, so a null own must not count as a match.
    if (own && stateKey_.lock() == own)
        stateKey_ = blended;
}

bool partCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     std::shared_ptr<const PartLines>& lines) {
    const auto* part = dynamic_cast<const PartOp*>(&op);
    if (!part || !strands)
        return false;
    const std::lock_guard<std::mutex> lock(part->mutex_);
    // Compares identity, not content: an equal copy of the strands does not match. lines is left
    // untouched when the answer is false.
    if (!part->autoMode_ || part->stateKey_.lock() != strands)
        return false;
    lines = part->autoLines_;
    return true;
}

std::vector<ParamSpec> PartOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // The default profile rises from 0 to 1, so segments near the root turn least. width has a
    // minimum above zero, as partStrand divides by it.
    return {
        withChoices(ParamSpec("partsFrom", std::string("painted"),
                              "Where the parts come from: painted: the lines drawn with the Part "
                              "tool; auto: found where the hair it takes splits on the scalp, "
                              "flowing away to both sides of a line (a parting combed into the "
                              "guides)"),
                    {"painted", "auto"}),
        withUnit(ParamSpec("width", 1.5,
                           "Distance from the part over which strands lean away (scene units)")
                     .min(1e-6)
                     .softRange(0.1, 5.0),
                 "length"),
        withUnit(ParamSpec("strength", 1.0,
                           "How far strands at the part turn away from it, 0-1 (mappable)")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("profile", linearRamp(0.0f, 1.0f), "Turn along the length, root to tip"),
        ParamSpec("part", std::string(), "Only this part (empty: every part)")
            .showWhen("partsFrom", {"painted"}),
        withUnit(ParamSpec("splitAngle", 90.0,
                           "How sharply the hair must split to make a part: the angle between its "
                           "flow on the two sides of the line, degrees (lower finds softer "
                           "partings)")
                     .range(1.0, 180.0)
                     .showWhen("partsFrom", {"auto"}),
                 "angle"),
        withUnit(ParamSpec("minLength", 0.15,
                           "The shortest part kept, as a share of the scalp's size (the square "
                           "root of its area): shorter splits, like a whorl's center, are left "
                           "alone")
                     .range(0.0, 1.0)
                     .showWhen("partsFrom", {"auto"}),
                 "fraction"),
    };
}

std::vector<std::string> PartOp::graphInputsRead() const {
    if (isAutoMode(params()))
        return {"scalp"};
    return {"scalp", "parts"};
}

std::string PartOp::role() const { return "shape"; }

void registerPartOperator(OperatorRegistry& registry) {
    registry.add(
        "Part",
        OperatorInfo{
            "shape", "Opens a gap along the parts drawn on the scalp.", "parting gap line", {}},
        [] { return std::make_unique<PartOp>(); });
}

} // namespace velloran
