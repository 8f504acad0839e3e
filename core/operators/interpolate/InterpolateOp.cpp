/*
 * Defines how an Interpolate node presents itself to the graph and how it carries cached work from
 * one evaluation to the next. Two caches sit behind separate mutexes: the memo of the last
 * evaluation, and a short newest-first list of bindings filed by guide-root key. A caller is
 * expected to try findBinding first and hand a newly built binding to keepBinding on a miss; a
 * replacement node takes over both caches through adoptState. What graphInputsRead, contextHash
 * and channelsWritten report follows the current values of the params that paramSpecs declares.
 */
#include "operators/interpolate/InterpolateOp.h"

#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/influenceChannel.h"
#include "operators/interpolate/regionMapHash.h"

#include <utility>

namespace velloran {

namespace {

// Keys pair a position with a value: full influence at the guide, none at limitDistance. With
// limitDistance 4, a strand 0 away reads 1 and one 4 away reads 0.
Ramp fullToNone() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    return ramp;
}

// The neighbors values that blend more than one guide.
std::vector<std::string> severalNeighbors() {
    // showWhen takes a list of values, so the integers are spelled out as the texts 2 to 16. The
    // upper end has to follow the range of neighbors in paramSpecs, or power would stay hidden at
    // the added values.
    std::vector<std::string> values;
    for (int n = 2; n <= 16; ++n)
        values.push_back(std::to_string(n));
    return values;
}

} // namespace

std::string InterpolateOp::typeName() const { return "Interpolate"; }

std::vector<Port> InterpolateOp::inputs() const {
    // The order matters: inputRequired tests these positions by number, so a port put in before
    // scalp would shift what it answers for.
    return {Port{"strands", PortType::Strands}, Port{"guides", PortType::Guides, true},
            Port{"scalp", PortType::Mesh, true}};
}

void InterpolateOp::adoptState(const Operator& previous) {
    const auto* other = dynamic_cast<const InterpolateOp*>(&previous);
    if (other == nullptr || other == this)
        return;
    // Both copies are taken under the other node's locks before this node's are touched, so no
    // lock of one node is held while waiting for the other's, and two nodes adopting from each
    // other cannot deadlock.
    Memo memo = other->memoCopy();
    std::vector<BindingEntry> bindings = other->recentBindingsCopy();
    {
        std::lock_guard lock(memoMutex_);
        // A memo without a binding counts as empty, so one left by clearBindingCache is replaced
        // too; a memo with a binding is this node's own work and stays.
        if (!memo_.binding)
            memo_ = std::move(memo);
    }
    std::lock_guard lock(bindingsMutex_);
    if (recentBindings_.empty())
        recentBindings_ = std::move(bindings);
}

std::vector<ParamSpec> InterpolateOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    const std::vector<std::string> shape = {"shape"};
    // The defaults of smoothGuides, keepClearance, respectParts, take and fillTubes are repeated
    // as fallbacks where the params are read, here and in the GPU hooks, so changing one means
    // changing both places.
    return {
        ParamSpec("neighbors", 3LL,
                  "How far each guide reaches: to its neighbors-th nearest guide (times reach). "
                  "1: every strand takes its nearest guide alone, with hard edges")
            .range(1.0, 16.0)
            .softRange(1.0, 8.0),
        ParamSpec("reach", 1.5,
                  "Each guide's reach, as a multiple of the distance to its neighbors-th nearest "
                  "guide; more blends more guides into each strand")
            .min(1.0)
            .softRange(1.0, 4.0),
        ParamSpec("power", 2.0,
                  "Falloff power of the guide weights over distance (2 neighbors or more)")
            .min(0.0)
            .softRange(0.0, 4.0)
            .advanced()
            .showWhen("neighbors", severalNeighbors()),
        ParamSpec("smoothGuides", true,
                  "Follow each guide as the smooth curve the viewport draws through its points (a "
                  "centripetal Catmull-Rom spline), not straight lines between them, so a bend "
                  "drawn with few points stays round in the hair")
            .advanced(),
        ParamSpec("preserveLength", true,
                  "Scale each blended strand to its guides' blended length (blending guides that "
                  "point different ways would shorten it; take shape)")
            .advanced()
            .showWhen("take", shape),
        ParamSpec("keepClearance", true,
                  "Keep strands out of the skin: where the skin under a strand bulges more than "
                  "under its guides (an ear, a cheek, the neck), the part that would sink in is "
                  "lifted just onto the skin, its length kept, and past the bulge the strand eases "
                  "back to its groomed path, so hair drapes over an ear instead of standing off it "
                  "(take shape; needs the scalp input)")
            .showWhen("take", shape),
        ParamSpec("respectParts", true, "Never blend guides from the other side of a part"),
        ParamSpec("followSurface", true,
                  "Measure how far guides reach along the scalp (the scalp input), not in a "
                  "straight line, so they do not reach across an ear, a fold or a thin shell (the "
                  "same on a smooth scalp)"),
        withUnit(ParamSpec("limitDistance", 0.0,
                           "How far guides reach: strands farther from every guide root keep "
                           "their incoming shape (e.g. from Flow); 0: every strand follows the "
                           "guides (and falloff and influenceChannel do nothing)")
                     .min(0.0)
                     .softRange(0.0, 10.0)
                     .inGroup("Limit"),
                 "length"),
        ParamSpec("falloff", fullToNone(),
                  "With limitDistance above 0: the guides' influence over it, at the guide to "
                  "limitDistance away")
            .inGroup("Limit"),
        withChoices(ParamSpec("take", std::string("shape"),
                              "shape: the guides' shape and length; length: each strand keeps its "
                              "own shape and takes the guides' length")
                        .advanced(),
                    {"shape", "length"}),
        ParamSpec("influenceChannel", std::string("guideInfluence"),
                  "With limitDistance above 0: per-strand channel receiving the guides' "
                  "influence, 0-1 (empty: none)")
            .inGroup("Limit")
            .advanced()
            .writesChannel(),
        ParamSpec("regionMap", std::string(),
                  "Regions painted on the scalp in colors (empty: none): a strand blends only the "
                  "guides rooted in its own region, with a hard edge between regions, like a "
                  "part. Each color guides are rooted on is a region (soft paint between two "
                  "joins the nearer); a strand in a color no guide is rooted on blends the "
                  "nearest guides of any region. A map painted in Maps > Paint by name, a color "
                  "set of that name on the scalp, or an image file at the scalp's UVs")
            .inGroup("Regions"),
        ParamSpec("regionChannel", std::string("region"),
                  "With a regionMap: per-strand channel receiving each strand's region number "
                  "(-1: none), which Clump, BlendNeighbors and Tangle keep within (empty: none)")
            .inGroup("Regions")
            .advanced()
            .writesChannel(),
        ParamSpec("fillTubes", false,
                  "Fill the guides' tubes (tube guides: a hierarchy's guides with their sections "
                  "and shape): a strand rooted inside a guide's tube takes its place in the "
                  "tube's section there and keeps it to the tip, so it stays inside the tube as "
                  "it flattens, twists and tapers, and is as long as the guide, instead of "
                  "blending the nearest guides. Where tubes overlap, the one it lies most "
                  "centrally in; strands rooted in no tube blend as ever. Writes tubeId, tubeU "
                  "and tubeV, which Clump's followTubes clumps inside each tube by (take shape)")
            .inGroup("Tubes")
            .showWhen("take", shape),
        withUnit(ParamSpec("tubeBlend", 0.25,
                           "With fillTubes: the tubes' soft edge, as a share of each tube's "
                           "half-width at its root. Strands rooted outside a tube but within this "
                           "of its outline lean from the guides' blend toward riding the tube, "
                           "all the way at the outline and not at all at the edge, so no seam "
                           "shows round a tube; 0: a hard edge")
                     .range(0.0, 1.0)
                     .inGroup("Tubes")
                     .showWhen("fillTubes", {"true"}),
                 "fraction"),
    };
}

std::vector<std::string> InterpolateOp::graphInputsRead() const {
    std::vector<std::string> names;
    // The list follows the current params: respectParts on with an empty regionMap gives just
    // parts, and naming a map adds scalp and maps whether or not parts is there.
    if (params().getBool("respectParts", true))
        names.emplace_back("parts");
    if (!params().getString("regionMap", {}).empty()) {
        names.emplace_back("scalp");
        names.emplace_back("maps");
    }
    return names;
}

uint64_t InterpolateOp::contextHash(const EvalContext& context) const {
    // An empty regionMap is passed on as an empty name; no other param of this node goes into this
    // hash.
    return regionMapHash(context, params().getString("regionMap", {}));
}

std::vector<ChannelUse> InterpolateOp::channelsWritten() const {
    std::vector<ChannelUse> uses;
    const std::string influence = influenceChannel(params());
    if (!influence.empty())
        uses.push_back({influence, "influenceChannel"});
    const std::string region = params().getString("regionChannel", {});
    if (!params().getString("regionMap", {}).empty() && !region.empty())
        uses.push_back({region, "regionChannel"});
    // Tube channels have fixed names, so no param is given as their source, unlike the two above.
    // With take at length they are not reported, even when fillTubes is on.
    if (params().getBool("fillTubes", false) && params().getString("take", "shape") == "shape")
        for (const char* channel : {"tubeId", "tubeU", "tubeV"})
            uses.push_back({channel, {}});
    return uses;
}

bool InterpolateOp::inputRequired(std::size_t input) const { return input < 2; }

std::string InterpolateOp::role() const { return "grow"; }

InterpolateOp::Memo InterpolateOp::memoCopy() const {
    std::lock_guard lock(memoMutex_);
    // The copy shares the binding, guides and region data through shared pointers, so they stay
    // alive for the caller after the node moves on to a new memo.
    return memo_;
}

void InterpolateOp::storeBindingCache(Memo memo) {
    std::lock_guard lock(memoMutex_);
    memo_ = std::move(memo);
}

// Leaves recentBindings_ alone, so a binding kept there can still be found once guides return.
void InterpolateOp::clearBindingCache() { storeBindingCache(Memo{}); }

std::shared_ptr<const Binding>
InterpolateOp::findBinding(uint64_t guideRootKey, uint64_t bindingKey,
                           std::shared_ptr<const Binding>& previous) const {
    previous.reset();
    std::lock_guard lock(bindingsMutex_);
    // The whole list is searched for the exact key before settling for a near match. With entries
    // 9 and 7, both holding bindings of key 5, asking for 7 and 5 returns the second, while asking
    // for 8 and 5 returns null with the first in previous.
    for (const BindingEntry& entry : recentBindings_)
        if (entry.key == guideRootKey)
            return entry.binding;
    for (const BindingEntry& entry : recentBindings_)
        if (entry.binding && entry.binding->key == bindingKey) {
            previous = entry.binding;
            break;
        }
    return {};
}

void InterpolateOp::keepBinding(uint64_t guideRootKey, std::shared_ptr<const Binding> binding) {
    std::lock_guard lock(bindingsMutex_);
    // The list is not checked for the key, so callers look it up first; the same key added twice
    // would take both places. With A and B kept, adding C gives C, A, B, and the resize cuts that
    // to C, A. B lives on only where something else still holds it.
    recentBindings_.insert(recentBindings_.begin(), BindingEntry{guideRootKey, std::move(binding)});
    if (recentBindings_.size() > keptBindings)
        recentBindings_.resize(keptBindings);
}

std::vector<BindingEntry> InterpolateOp::recentBindingsCopy() const {
    std::lock_guard lock(bindingsMutex_);
    return recentBindings_;
}

void registerInterpolateOperator(OperatorRegistry& registry) {
    // The name repeats typeName and grow repeats role, so each pair has to change together. The
    // factory makes a new node with empty caches on each call.
    registry.add("Interpolate",
                 OperatorInfo{"grow",
                              "Grows each root into a strand shaped like the guides around it.",
                              "children guides blend strands",
                              {}},
                 [] { return std::make_unique<InterpolateOp>(); });
}

} // namespace velloran
