/*
 * Makes strands look wet by running them through a chain of inner Clump operators, from the
 * biggest clumps to the smallest. Each level takes the strands the level before it returned and
 * clumps within the clumps that level recorded in its channel. evaluate then adds the "wetness"
 * channel and publishes the result together with the parameters and plans that produced it.
 * wetCachedState later hands that state out, but only for strands that match the last result. One
 * mutex guards the inner operators and another the published pair, and they are never held
 * together.
 */
#include "operators/WetOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "graph/previewStrands.h"
#include "operators/clump/ClumpOp.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The channel the levels write into when the node writes no clump channel; removed after.
const std::string hiddenClumpChannel = "__wetClump";

// Makes sure `ops` holds at least `count` inner Clump operators.
void ensureLevelOperators(std::vector<std::unique_ptr<Operator>>& ops, std::size_t count) {
    // The caller holds levelsMutex, except for a list no other thread can see. Operators already
    // present are kept, so their caches survive a change of level count. "Clump" must be
    // registered before the first call that adds one.
    while (ops.size() < count)
        ops.push_back(OperatorRegistry::instance().create("Clump"));
}

// Wetness reaches a level only through its profile; sizes, regions and seeds do not depend on it.
// Each level halves the size, so a clumpSize of 1.5 gives 1.5, 0.75, 0.375. Level 0 stays within
// "region", and level k within the channel of level k - 1, so the levels must run in ascending
// order.
void setLevelParams(ParamSet& p, uint64_t k, uint64_t levels, float wetness, double clumpSize,
                    double randomness, const std::string& base, uint64_t levelSeedBase) {
    p.set("strength", 1.0);
    p.set("profile", wetLevelProfile(k, levels, wetness));
    p.set("centersFrom", std::string("pick"));
    p.set("clumpBy", std::string("size"));
    p.set("size", std::pow(2.0, -static_cast<double>(k)) * clumpSize);
    p.set("randomness", randomness);
    p.set("pastTip", std::string("extend"));
    p.set("clumpChannel", wetLevelChannel(base, k));
    p.set("regionChannel", k == 0 ? std::string("region") : wetLevelChannel(base, k - 1));
    // The shift drops one bit so that the hash fits a signed 64-bit value without turning
    // negative.
    p.set("seed", static_cast<long long>(hashCombine(levelSeedBase, k) >> 1));
}

} // namespace

int64_t wetLevelCount(const ParamSet& params) {
    return std::clamp<int64_t>(params.getInt("levels", 0), 1, 5);
}

Ramp wetLevelProfile(uint64_t level, uint64_t levels, float wetness) {
    const auto k = static_cast<int64_t>(level);
    const auto l = static_cast<int64_t>(levels);
    // Comes to -k / 2, as the level count cancels out. Signed integers are needed because the
    // difference goes below zero.
    const float e = static_cast<float>((l - k - 1) - l + 1) * 0.5f;
    // s is where the rise starts and d how long it lasts. At wetness 0.7, level 0 starts at 0.48
    // and is full at 0.768, while level 2 starts at 0.24 and is full at 0.384, so smaller clumps
    // form nearer the root. For wetness up to 1, s stays above 0 and d can safely be divided by.
    const float s =
        (0.9f - wetness * 0.59999996f) * static_cast<float>(std::pow(2.0, static_cast<double>(e)));
    const float d = s * 0.6f;
    const float a = (2.0f - wetness) * wetness;
    std::vector<float> positions;
    positions.reserve(34);
    // 32 even positions, plus the exact start and end of the rise where they lie before the tip,
    // so that both bends fall on a key. At wetness 0.1, level 0 would end its rise at 1.344, so no
    // end key is added and the tip is still on the slope.
    for (int i = 0; i < 32; ++i)
        positions.push_back(static_cast<float>(i) / 31.0f);
    if (s < 1.0f)
        positions.push_back(s);
    if (s + d < 1.0f)
        positions.push_back(s + d);
    std::sort(positions.begin(), positions.end());
    Ramp ramp;
    for (const float x : positions) {
        // Drops a position that nearly coincides with the last key, as when s lands on one of the
        // even steps. This relies on the sort above.
        if (!ramp.keys.empty() && x - ramp.keys.back().position < 1e-4f)
            continue;
        const float t = std::clamp((x - s) / d, 0.0f, 1.0f);
        // At wetness 0.7 the tip gets 0.92 * 0.91, about 0.837.
        ramp.keys.push_back({x, (x * 0.32f + 0.6f) * a * t * t * (3.0f - 2.0f * t)});
    }
    return ramp;
}

std::string wetLevelChannel(const std::string& base, uint64_t level) {
    return level == 0 ? base : base + std::to_string(level);
}

WetOp::~WetOp() = default;

std::string WetOp::typeName() const { return "Wet"; }

std::vector<Port> WetOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

PortValue WetOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> strands = requireMainStrands(inputs, "Wet");
    const auto wetness = static_cast<float>(params().getNumber("wetness", 0.0));
    // Written as a negation so that NaN also counts as dry. The input itself is returned, without
    // a "wetness" channel, and the state of the last wet result stays in place.
    if (!(wetness > 0.0f) || strands->strandCount() == 0)
        return strandsValue(strands);
    const auto levels = static_cast<uint64_t>(wetLevelCount(params()));
    const double clumpSize = params().getNumber("clumpSize", 0.0);
    const double randomness = params().getNumber("randomness", 0.0);
    const std::string channel = params().getString("clumpChannel", "");
    // Refers to the constant or to the local string, without a copy; both outlive the level loop.
    const std::string& base = channel.empty() ? hiddenClumpChannel : channel;
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));

    std::shared_ptr<const StrandSet> current = strands;
    auto state = std::make_shared<WetState>();
    state->wetness = wetness;
    // Turns false at the first level whose plan cannot be had. Replaying needs all levels, so the
    // whole state is then dropped.
    bool keep = true;
    {
        // Held through the whole loop, since the inner operators' parameters are set and then
        // used. Two evaluations of the same node therefore run their levels one after the other.
        std::lock_guard lock(levelsMutex);
        ensureLevelOperators(levelOps, levels);
        const uint64_t levelSeedBase = hashMix(seed ^ uint64_t{0x3E7C1});
        for (uint64_t k = 0; k < levels; ++k) {
            Operator& op = *levelOps[k];
            setLevelParams(op.params(), k, levels, wetness, clumpSize, randomness, base,
                           levelSeedBase);
            current = sharedInput<StrandSet>(op.evaluate(context, {PortValue{current}, {}}));
            if (!current)
                throw GraphError("Wet: a level made no strands");
            state->levelParams.push_back(op.params());
            state->levelPlans.emplace_back();
            if (keep)
                keep = cachedClumpPlan(op, current, state->levelPlans.back());
        }
    }

    // The last level's strands are shared and read-only, so the channel changes are made on a
    // copy.
    auto result = std::make_shared<StrandSet>(*current);
    // The hidden channels can go only now, because each level read the one written before it.
    if (channel.empty()) {
        for (uint64_t k = 0; k < levels; ++k)
            result->removeStrandChannel(wetLevelChannel(hiddenClumpChannel, k));
    }
    result->addPointChannel("wetness", wetness);
    std::shared_ptr<const StrandSet> published = result;
    {
        // Both are replaced under one lock, so a reader never pairs a result with another result's
        // state. The result is held weakly: once nobody else uses the strands, the state matches
        // nothing.
        std::lock_guard lock(resultMutex);
        lastResult = published;
        lastState = keep ? std::move(state) : nullptr;
    }
    return strandsValue(std::move(published));
}

void WetOp::adoptState(const Operator& previous) {
    const auto* old = dynamic_cast<const WetOp*>(&previous);
    if (!old || old == this)
        return;
    // Takes both locks without risk of deadlock, even if two nodes adopt from each other at once.
    // The check above rules out locking one mutex twice. The last result and its state are not
    // taken over.
    std::scoped_lock lock(levelsMutex, old->levelsMutex);
    ensureLevelOperators(levelOps, old->levelOps.size());
    for (std::size_t k = 0; k < old->levelOps.size(); ++k)
        levelOps[k]->adoptState(*old->levelOps[k]);
}

void WetOp::afterAffect(std::shared_ptr<const StrandSet> own,
                        std::shared_ptr<const StrandSet> blended) {
    std::lock_guard lock(resultMutex);
    // The test for null matters: an expired lastResult also locks to null and would otherwise
    // match. The kept state stays, now tied to the blended strands.
    if (own && lastResult.lock() == own)
        lastResult = blended;
}

bool wetCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                    std::shared_ptr<const WetState>& out) {
    const auto* wet = dynamic_cast<const WetOp*>(&op);
    if (!wet)
        return false;
    // out is written only when the answer is true. It shares ownership, so the state stays valid
    // for the caller after the next evaluation replaces it.
    std::lock_guard lock(wet->resultMutex);
    if (!strands || !wet->lastState)
        return false;
    const std::shared_ptr<const StrandSet> result = wet->lastResult.lock();
    if (!result || !lostPreviewChannel(result, strands))
        return false;
    out = wet->lastState;
    return true;
}

std::size_t wetInnerOperatorCount(const Operator& op) {
    const auto* wet = dynamic_cast<const WetOp*>(&op);
    if (!wet)
        return 0;
    std::lock_guard lock(wet->levelsMutex);
    return wet->levelOps.size();
}

uint64_t wetPlansMade(const Operator& op) {
    const auto* wet = dynamic_cast<const WetOp*>(&op);
    if (!wet)
        return 0;
    // evaluate holds this mutex while its levels run, so the call waits for a running evaluation
    // to finish them.
    std::lock_guard lock(wet->levelsMutex);
    uint64_t plans = 0;
    for (const auto& level : wet->levelOps) {
        if (const auto* clump = dynamic_cast<const ClumpOp*>(level.get()))
            plans += clump->plansMade();
    }
    return plans;
}

std::vector<ParamSpec> WetOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("wetness", 0.7,
                           "How wet the hair is, 0-1: small clumps near the root merging into "
                           "bigger ones toward the tip, forming closer to the root and tighter "
                           "the wetter it is. 0: dry, the strands as they came (animate it from "
                           "1 to 0 to dry the hair out)")
                     .range(0, 1),
                 "fraction"),
        withUnit(ParamSpec("clumpSize", 1.5,
                           "The biggest clumps' size (at the tips): about how far apart their "
                           "centers are, as Clump's size; each smaller level is half the one "
                           "above")
                     .min(0)
                     .softRange(0, 5)
                     .notAnimatable(),
                 "length"),
        ParamSpec("levels", 3LL,
                  "How many sizes of clump nest inside one another, each half the size of the "
                  "one above, the smallest forming nearest the root")
            .range(1, 5)
            .notAnimatable(),
        withUnit(ParamSpec("randomness", 0.3,
                           "How random the clumps' centers are: 0 evenly spread, 1 at random "
                           "(some side by side), up to 2. As Clump's")
                     .range(0, 2)
                     .softRange(0, 1)
                     .notAnimatable(),
                 "fraction"),
        ParamSpec("clumpChannel", std::string("clumpId"),
                  "Per-strand channel receiving the biggest clumps' numbers (what a Cards, Twist "
                  "or HairColor's clumpShare after it follows); each smaller level writes it "
                  "with the level's halvings after it (clumpId1, clumpId2...). Empty: none")
            .advanced()
            .writesChannel(),
        ParamSpec("seed", 0LL, "Random seed for the clumps' centers").notAnimatable().advanced(),
    };
}

// evaluate does not read these itself; it passes the context on to the inner Clumps.
std::vector<std::string> WetOp::graphInputsRead() const { return {"scalp", "parts"}; }

// Has to agree with what evaluate leaves on the strands. With "clumpId" and 3 levels the list is
// clumpId, clumpId1, clumpId2 and wetness. The hidden channels are not listed, since they are
// removed again.
std::vector<ChannelUse> WetOp::channelsWritten() const {
    std::vector<ChannelUse> uses;
    const std::string channel = params().getString("clumpChannel", "");
    if (!channel.empty()) {
        const auto levels = static_cast<uint64_t>(wetLevelCount(params()));
        for (uint64_t k = 0; k < levels; ++k)
            uses.push_back({wetLevelChannel(channel, k), "clumpChannel"});
    }
    uses.push_back({"wetness", ""});
    return uses;
}

std::string WetOp::role() const { return "look"; }

void registerWetOperator(OperatorRegistry& registry) {
    registry.add("Wet",
                 OperatorInfo{"look",
                              "Wet hair: small clumps near the root merging into bigger ones "
                              "toward the tip, from one wetness slider.",
                              "water damp clumps",
                              {}},
                 [] { return std::make_unique<WetOp>(); });
}

} // namespace velloran
