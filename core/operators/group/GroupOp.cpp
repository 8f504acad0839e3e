/*
 * Gives each strand a membership from 0 to 1 and writes it into a named strand channel. evaluate
 * checks the name, has one of three helpers compute the membership according to "by", then copies
 * the input set and merges the new values with an earlier channel of that name in one loop.
 * graphInputsRead and channelsWritten report from the same parameters what evaluate uses and
 * writes, so a new mode or combine choice has to be reflected there too.
 */
#include "operators/group/GroupOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "guides/GuideHierarchy.h"
#include "operators/group/groupMembership.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cctype>

namespace velloran {

namespace {

// Accepts a letter or underscore followed by letters, digits and underscores: "top_2" passes,
// "2top" and an empty name do not.
bool isGroupName(const std::string& name) {
    // The cast matters: isalpha and isdigit are undefined for a negative char, which a byte of
    // UTF-8 text can be.
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // The empty test has to come first, since front() of an empty string is undefined.
    if (name.empty() || !(letter(name.front()) || name.front() == '_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || digit(c) || c == '_'; });
}

// The root (or tip) of each strand against a sphere or a box; strands without points are out.
std::vector<float> regionMembership(const StrandSet& strands, const ParamSet& params, bool sphere) {
    const Vec3f center = params.getVec3("center", {});
    const bool tip = params.getString("at", "root") == "tip";
    const auto falloff = static_cast<float>(params.getNumber("falloff", 0.0));
    const auto radius = static_cast<float>(params.getNumber("radius", 1.0));
    // The parameter is the full edge length and boxDistance takes half of it: the default size of
    // 1 reaches 0.5 to either side of the center.
    const Vec3f halfSize = params.getVec3("size", {1.0f, 1.0f, 1.0f}) * 0.5f;
    // The zero fill is what the early return below relies on for strands without points.
    std::vector<float> membership(strands.strandCount(), 0.0f);
    // Parameters are read once before the loop, and each call writes only its own element, so the
    // parallel calls share nothing that they change.
    parallelFor(
        0, membership.size(),
        [&](std::size_t i) {
            const uint64_t count = strands.strandPointCount(i);
            if (count == 0)
                return;
            const Vec3f p = strands.strandPoints(i)[tip ? count - 1 : 0];
            // Zero or negative inside the region. With a sphere of radius 1 and a falloff of 0.5,
            // a root 1.25 from the center has d = 0.25, half way through the falloff, and a
            // membership of 0.5.
            const float d =
                sphere ? sphereDistance(p, center, radius) : boxDistance(p, center, halfSize);
            membership[i] = groupSoftEdge(d, falloff);
        },
        256);
    return membership;
}

// Used by both the map and the guideGroup mode, so the two share their defaults.
SmoothThreshold thresholdOf(const ParamSet& params) {
    return SmoothThreshold{static_cast<float>(params.getNumber("threshold", 0.5)),
                           static_cast<float>(params.getNumber("softness", 0.0))};
}

std::vector<float> mapMembership(const StrandSet& strands, const ParamSet& params,
                                 const ScalpMesh* scalp) {
    ScalarField value(params, "value", scalp, nullptr);
    // Validation runs once, on the same strand set that atStrand is then queried with from the
    // parallel loop.
    value.validate(strands);
    const SmoothThreshold threshold = thresholdOf(params);
    std::vector<float> membership(strands.strandCount());
    parallelFor(
        0, membership.size(),
        [&](std::size_t i) { membership[i] = threshold(value.atStrand(strands, i)); }, 256);
    return membership;
}

} // namespace

std::string GroupOp::typeName() const { return "Group"; }

std::vector<Port> GroupOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port GroupOp::output() const { return Port{"out", PortType::Curves}; }

PortValue GroupOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Group");
    const std::string name = params().getString("name", "group1");
    if (!isGroupName(name))
        throw GraphError("Group: '" + name + "' is not a group name (letters, digits and _)");
    const std::string by = params().getString("by", "sphere");
    const bool invert = params().getBool("invert", false);
    const std::string combine = params().getString("combine", "replace");

    std::vector<float> membership;
    if (by == "sphere" || by == "box") {
        membership = regionMembership(*input, params(), by == "sphere");
    } else if (by == "map") {
        membership = mapMembership(*input, params(), context.scalp());
    } else if (by == "guideGroup") {
        // The pointer may be null here: guideGroupMembership tests for it and throws a GraphError.
        const auto hierarchy = sharedInput<GuideHierarchy>(context.input("hierarchy"));
        membership = guideGroupMembership(
            *input, hierarchy.get(), params().getString("guideGroup", {}), thresholdOf(params()));
    } else {
        throw GraphError("Group: unknown 'by' '" + by + "' (sphere, box, map or guideGroup)");
    }

    auto out = std::make_shared<StrandSet>(*input);
    // Null means that the set has no channel of this name yet; one is then added, filled with 0.
    std::vector<float>* previous = out->mutableStrandChannel(name);
    std::vector<float>& channel = previous ? *previous : out->addStrandChannel(name, 0.0f);
    // Taken from the pointer, because by now the channel exists either way.
    const bool hadGroup = previous != nullptr;
    for (std::size_t i = 0; i < channel.size(); ++i) {
        float g = std::clamp(membership[i], 0.0f, 1.0f);
        // Inversion comes before combining, so it flips the new region only and leaves the group
        // made earlier as it was.
        if (invert)
            g = 1.0f - g;
        // Read before channel[i] is overwritten. Without an earlier group h is 0, so add gives g,
        // while subtract and intersect give 0.
        const float h = hadGroup ? channel[i] : 0.0f;
        // With g = 0.25 and h = 0.8, add gives 0.8, subtract 0.75 * 0.8 = 0.6 and intersect 0.25.
        // The last branch takes whatever text is left, not just "replace".
        if (combine == "add")
            channel[i] = std::max(g, h);
        else if (combine == "subtract")
            channel[i] = (1.0f - g) * h;
        else if (combine == "intersect")
            channel[i] = std::min(g, h);
        else
            channel[i] = g;
    }
    return strandsValue(std::move(out));
}

// The defaults here repeat the fallbacks that evaluate and its helpers pass when reading a
// parameter, such as radius 1 and threshold 0.5, so change both together.
std::vector<ParamSpec> GroupOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        ParamSpec("name", std::string("group1"),
                  "The group's name: the strand channel it writes (1 in the group, 0 out, "
                  "between on soft edges), which an affect map, an expression or a Split reads")
            .writesChannel(),
        withChoices(ParamSpec("by", std::string("sphere"),
                              "What makes the group: the roots inside a sphere or a box; where "
                              "the value (a map, or an expression bound to it) passes the "
                              "threshold; or near the guides of hierarchy groups"),
                    {"sphere", "box", "map", "guideGroup"}),
        withUnit(ParamSpec("center", Vec3f{0.0f, 0.0f, 0.0f},
                           "The sphere's or box's center (world space)")
                     .showWhen("by", {"sphere", "box"}),
                 "length"),
        withUnit(ParamSpec("radius", 1.0, "The sphere's radius")
                     .min(0.0)
                     .softRange(0.0, 10.0)
                     .showWhen("by", {"sphere"}),
                 "length"),
        withUnit(ParamSpec("size", Vec3f{1.0f, 1.0f, 1.0f},
                           "The box's size along x, y and z (world space)")
                     .showWhen("by", {"box"}),
                 "length"),
        withUnit(
            ParamSpec("falloff", 0.0, "A soft edge this wide outside the sphere or box (0: hard)")
                .min(0.0)
                .softRange(0.0, 2.0)
                .showWhen("by", {"sphere", "box"}),
            "length"),
        withChoices(ParamSpec("at", std::string("root"),
                              "Which point of a strand is tested against the sphere or box")
                        .showWhen("by", {"sphere", "box"}),
                    {"root", "tip"}),
        withUnit(ParamSpec("value", 1.0,
                           "The value tested against the threshold, per strand (mappable: a "
                           "painted map, a texture, a channel or an expression such as $y > 0)")
                     .softRange(0.0, 1.0)
                     .showWhen("by", {"map"}),
                 "fraction"),
        ParamSpec("guideGroup", std::string(),
                  "Hierarchy groups (space or comma separated): the strands nearest their "
                  "guides (and their child groups'), blended from the 4 nearest guides")
            .showWhen("by", {"guideGroup"}),
        withUnit(ParamSpec("threshold", 0.5, "In the group from this value up")
                     .softRange(0.0, 1.0)
                     .showWhen("by", {"map", "guideGroup"}),
                 "fraction"),
        withUnit(ParamSpec("softness", 0.0,
                           "A smooth step this wide around the threshold instead of a hard one")
                     .range(0.0, 1.0)
                     .showWhen("by", {"map", "guideGroup"}),
                 "fraction"),
        ParamSpec("invert", false, "Everything but the region"),
        withChoices(ParamSpec("combine", std::string("replace"),
                              "With a group of the same name made before: replace it, add to it "
                              "(the larger), subtract from it, or keep where both are (the "
                              "smaller)"),
                    {"replace", "add", "subtract", "intersect"}),
    };
}

// The hierarchy is listed only in the mode whose branch of evaluate asks the context for it, so
// the other modes don't declare a dependency on the guides.
std::vector<std::string> GroupOp::graphInputsRead() const {
    if (params().getString("by", "sphere") == "guideGroup")
        return {"scalp", "hierarchy"};
    return {"scalp"};
}

// The base class supplies the list of uses; this only marks whether they build on a channel made
// before, which is when evaluate's result depends on the old values.
std::vector<ChannelUse> GroupOp::channelsWritten() const {
    std::vector<ChannelUse> uses = Operator::channelsWritten();
    const bool extends = params().getString("combine", "replace") != "replace";
    for (ChannelUse& use : uses)
        use.extends = extends;
    return uses;
}

std::string GroupOp::role() const { return "utility"; }

void registerGroupOperator(OperatorRegistry& registry) {
    registry.add("Group",
                 OperatorInfo{"utility",
                              "Names a set of strands (a region, a map, an expression, guide "
                              "groups) for other nodes' affect to restrict them to.",
                              "region mask selection set",
                              {}},
                 [] { return std::make_unique<GroupOp>(); });
}

} // namespace velloran
