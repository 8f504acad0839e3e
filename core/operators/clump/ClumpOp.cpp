/*
 * Describes the Clump node to the graph, with its ports, parameters and registration, and leaves
 * the clumping itself to evaluateClump. A run hands over the node's ClumpState, so one evaluation
 * can build on the last. adoptState fills that state from an earlier Clump, and afterAffect
 * redirects it once the graph has kept another set than the one returned. cachedClumpPlan reads
 * the same state for callers that hold a plain Operator, and yields a plan only for the strand set
 * the memory points at.
 */
#include "operators/clump/ClumpOp.h"

#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "operators/clump/ClumpPlan.h"
#include "operators/clump/clumpEvaluation.h"

namespace velloran {

namespace {

// The default of the profile parameter. Each key pairs a position along the strand, 0 at the root
// and 1 at the tip, with a share of the pull, so by default there is none at the root and all of
// it at the tip.
Ramp clumpProfile() {
    Ramp ramp;
    // The middle key gives 0.5 at 0.4 of the length, where a straight line from 0 to 1 would give
    // 0.4. On average the pull thus rises by 1.25 per unit of length before that key and by about
    // 0.83 after it.
    ramp.keys = {{0.0f, 0.0f}, {0.4f, 0.5f}, {1.0f, 1.0f}};
    return ramp;
}

// Runs opposite to clumpProfile, full at the root and nothing at the tip, so with both defaults
// the volume is strongest where the pull is weakest.
Ramp volumizeProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    return ramp;
}

} // namespace

// registerClumpOperator registers the node under this same name, so the two strings have to change
// together.
std::string ClumpOp::typeName() const { return "Clump"; }

std::vector<Port> ClumpOp::inputs() const {
    // The centers port serves the inputPoints and inputCurves choices of centersFrom. The default,
    // pick, finds its centres among the strands and ignores the port.
    return {Port{"strands", PortType::Strands}, Port{"centers", PortType::Curves, true}};
}

bool ClumpOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                  const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    // state_ goes by reference, since its mutex and atomic make it uncopyable. What the evaluation
    // stores there is what adoptState, afterAffect and cachedClumpPlan work on afterwards.
    return evaluateClump(params(), state_, context, inputs, record, output, outputChanges);
}

void ClumpOp::adoptState(const Operator& previous) {
    // An operator of another type casts to null and leaves this node's state as it was, so the
    // caller need not check what the previous node was.
    if (const auto* other = dynamic_cast<const ClumpOp*>(&previous))
        state_.adopt(other->state_);
}

// Lookups compare the set's address, not its contents. If run returned set A and the graph kept B,
// the memory still names A until this call; afterwards planFor succeeds for B, while it lives, and
// no longer for A. Without it, anyone holding B would find no plan.
void ClumpOp::afterAffect(std::shared_ptr<const StrandSet> own,
                          std::shared_ptr<const StrandSet> blended) {
    state_.follow(own, blended);
}

// The defaults of clumpBy, count, size and randomness ("count", 300, 1.0 and 0.3) are written a
// second time in readPlanSettings, as the fallbacks it passes when it reads them, and so is
// randomness's upper bound of 2, as a clamp. Change both places together. The names are tied in
// the same way: a parameter renamed only here leaves readPlanSettings asking for one that is no
// longer declared.
std::vector<ParamSpec> ClumpOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // Shared by the four parameters that matter only when the node picks its own centres: clumpBy,
    // randomness, centerWeight and followTubes.
    const std::vector<std::string> pick = {"pick"};
    // The showWhen conditions name other parameters and their choices by exact text: count and
    // size each depend on one choice of clumpBy, flattenDirection on one of flatten. Renaming a
    // choice means changing those lists too, and for clumpBy also the comparison with "size" in
    // readPlanSettings, where any other text selects count. The type of each default matters as
    // well: count is given as an integer and read with getInt, while size and randomness are
    // floating-point and read with getNumber.
    return {
        ParamSpec("strength", 0.7,
                  "Overall pull toward the clump center, -1 to 1 (mappable, per point). Negative "
                  "pushes strands away from the centers (part fur around whiskers, horns, eyes): "
                  "those within repelRadius, out toward it")
            .softRange(-1.0, 1.0),
        ParamSpec("profile", clumpProfile(), "Pull along the length, root to tip"),
        withChoices(
            ParamSpec("centersFrom", std::string("pick"),
                      "Where the clumps' centers come from: pick: it picks them among the strands "
                      "(clumpBy), each axis the picked strand, and a centers input is ignored; "
                      "inputPoints: the centers input (guides or strands: a Scatter, guides, "
                      "single points) only says where the clumps are (their roots), each axis "
                      "the strand it gathers nearest its center's root (the hair as grown "
                      "there); inputCurves: each axis is the center curve itself (groomed clump "
                      "curves, a Noise on the centers waving each clump as one). Connecting "
                      "centers in the Graph Editor sets inputPoints"),
            {"pick", "inputPoints", "inputCurves"}),
        withChoices(ParamSpec("clumpBy", std::string("count"),
                              "The clumps it picks among the strands: count: about `count` of "
                              "them, whatever the scalp's size (re-fitted to the scalp's area: "
                              "an edit that changes it by more than 1% moves every clump); size: "
                              "clumps about `size` apart, as many as the scalp holds (a whole "
                              "body gets more than a head, of the same size; an edit of the "
                              "scalp changes the clumps only near it)"),
                    {"count", "size"})
            .showWhen("centersFrom", pick),
        ParamSpec("count", 300LL,
                  "About how many clumps (clumpBy count); 0: none (the strands as they came)")
            .notAnimatable()
            .min(0.0)
            .softRange(0.0, 1000.0)
            .showWhen("clumpBy", {"count"}),
        withUnit(ParamSpec("size", 1.0,
                           "Clump size (clumpBy size): about how far apart the centers are, so "
                           "the count follows the scalp's area; 0: none")
                     .notAnimatable()
                     .min(0.0)
                     .softRange(0.0, 5.0)
                     .showWhen("clumpBy", {"size"}),
                 "length"),
        withUnit(ParamSpec("randomness", 0.3,
                           "How random the centers it picks are: 0 evenly spread (blue noise, "
                           "every one about the average spacing from its neighbors), 1 at random "
                           "(some side by side); in between each center moves smoothly from its "
                           "even spot toward its random one (the same clumps, their borders "
                           "shifting), past 1 on beyond it, up to 2. As Scatter's")
                     .notAnimatable()
                     .range(0.0, 2.0)
                     .softRange(0.0, 1.0)
                     .showWhen("centersFrom", pick),
                 "fraction"),
        withUnit(ParamSpec("centerWeight", 1.0,
                           "Chance each strand can be a center it picks, 0-1 (mappable: e.g. an "
                           "Expression favoring long strands, or guideInfluence)")
                     .softRange(0.0, 1.0)
                     .showWhen("centersFrom", pick),
                 "fraction"),
        withChoices(ParamSpec("pastTip", std::string("gather"),
                              "A strand longer than its clump's axis: gather: its points past "
                              "the axis's tip gather at the tip; extend: they go on past it, "
                              "along the axis's last direction, so long hair keeps its length"),
                    {"gather", "extend"}),
        ParamSpec("clumpChannel", std::string("clumpId"),
                  "Per-strand channel receiving the clump's number, from its center's ID (the "
                  "same while that center is; empty: none). Chained Clumps each want their own "
                  "(lockId, then clumpId), for a Twist, Cards or HairColor's clumpShare to "
                  "follow the one it names")
            .writesChannel(),
        ParamSpec("seed", 0LL, "Random seed for the centers it picks and the per-clump variation")
            .notAnimatable()
            .advanced(),
        ParamSpec("respectParts", true, "Never clump toward a center on the other side of a part"),
        ParamSpec("regionChannel", std::string("region"),
                  "Channel numbering each strand's region (an Interpolate's regionMap writes "
                  "region): strands clump only toward centers of their own region (a center's "
                  "region is its strand's, its own value of the channel, or else the nearest "
                  "strand's), and a region without a center stays unclumped; empty, or a "
                  "channel the strands lack: across regions")
            .advanced()
            .readsChannel(true),
        ParamSpec("followTubes", true,
                  "Strands filling tube guides (an Interpolate's fillTubes: tubeId, tubeU and "
                  "tubeV) clump inside their own tube: each tube's centers are picked among its "
                  "strands (as far apart as clumpBy says for the whole scalp) and a strand "
                  "gathers toward its tube's nearest, so the clumps flatten, twist and taper "
                  "with the tube; strands in no tube clump as ever. Off: by root across tubes. "
                  "Strands without those channels clump as ever either way")
            .showWhen("centersFrom", pick),
        withUnit(ParamSpec("lockRadius", 0.0,
                           "Lock radius: strands gather into a round lock this thick around the "
                           "center (dreads, wet strings; a Twist node after it turns them into "
                           "ropes); 0: onto the center")
                     .min(0.0)
                     .softRange(0.0, 1.0),
                 "length"),
        withUnit(ParamSpec("repelRadius", 0.5,
                           "With a negative strength: how far from its center a strand is pushed "
                           "out to (the part's half width; strands farther away stay as they are)")
                     .min(0.0)
                     .softRange(0.0, 2.0),
                 "length"),
        withUnit(ParamSpec("flatness", 0.0,
                           "Squashes each clump across into a ribbon, 0-1, as much as it clumps "
                           "there (wet hair)")
                     .range(0.0, 1.0),
                 "fraction"),
        withChoices(ParamSpec("flatten", std::string("surface"),
                              "Which way a flat clump lies: surface: flat along the scalp; "
                              "random: turned at random per clump; direction: its width along "
                              "flattenDirection"),
                    {"surface", "random", "direction"}),
        ParamSpec("flattenDirection", Vec3f{1.0f, 0.0f, 0.0f},
                  "Flatten direction: the way a ribbon's width runs (world space)")
            .worldDirection()
            .showWhen("flatten", {"direction"}),
        ParamSpec("volumize", 0.0,
                  "Pushes each clump's strands out from its axis by this share of how far they "
                  "are from it, most near the root, filling the clump's volume (mappable)")
            .softRange(0.0, 1.0)
            .inGroup("Shape"),
        ParamSpec("volumizeProfile", volumizeProfile(), "Volumize along the length, root to tip")
            .inGroup("Shape"),
        withUnit(ParamSpec("strengthRandom", 0.0,
                           "Each clump's strength scaled down by up to this share, at random per "
                           "clump")
                     .range(0.0, 1.0)
                     .inGroup("Random"),
                 "fraction"),
        withUnit(ParamSpec("lockRadiusRandom", 0.0,
                           "Each clump's lock radius up to this share bigger or smaller, at "
                           "random per clump")
                     .range(0.0, 1.0)
                     .inGroup("Random"),
                 "fraction"),
        withUnit(ParamSpec("copyAmount", 0.0,
                           "Each clump takes on this share of its neighbouring clumps' shape "
                           "(their center curves, from their roots), so clumps share one flow")
                     .range(0.0, 1.0)
                     .inGroup("Shape"),
                 "fraction"),
        ParamSpec("copyNeighbors", 1LL,
                  "How many of the nearest clumps a clump copies (their mean)")
            .notAnimatable()
            .range(1.0, 8.0)
            .inGroup("Shape")
            .advanced(),
    };
}

// Neither of these arrives through a port of inputs(), so the node's dependence on them is
// declared here.
std::vector<std::string> ClumpOp::graphInputsRead() const { return {"scalp", "parts"}; }

// The same word stands in the OperatorInfo given at registration, so keep the two alike.
std::string ClumpOp::role() const { return "look"; }

bool cachedClumpPlan(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     ClumpPlan& plan) {
    // Any operator may be asked: one that is not a Clump gives null here and the answer is false.
    // The plan is written only on success, so a caller's plan keeps its former contents after a
    // false.
    const auto* clump = dynamic_cast<const ClumpOp*>(&op);
    return clump && clump->state().planFor(strands, plan);
}

void registerClumpOperator(OperatorRegistry& registry) {
    // Each node made by this factory starts with an empty ClumpState, so cachedClumpPlan answers
    // false for it until a clumping has been remembered or adopted.
    registry.add("Clump",
                 OperatorInfo{"look",
                              "Pulls strands toward their clump's center (or into round locks; "
                              "Twist after it for ropes).",
                              "clumps groups locks",
                              {}},
                 [] { return std::make_unique<ClumpOp>(); });
}

} // namespace velloran
