#pragma once

#include "graph/Operator.h"
#include "graph/ParamSet.h"
#include "operators/clump/ClumpPlan.h"
#include "strands/Ramp.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran {

class OperatorRegistry;

// What one full Wet evaluation ran, for the GPU preview to replay: per level (biggest clumps
// first) the inner Clump's parameters and its centre plan. Never changed once published.
struct WetState {
    float wetness = 0.0f;
    std::vector<ParamSet> levelParams;
    std::vector<ClumpPlan> levelPlans;
};

// "Wet": wet hair from one wetness slider. Runs one inner Clump node per level, each half the
// size of the one above and clumping inside its clumps, forming nearer the root and tighter the
// wetter the hair; writes the per-point "wetness" channel. Keeps the inner nodes (and so their
// caches) for its lifetime, and the state of its last result for the GPU preview.
class WetOp : public Operator {
public:
    ~WetOp() override;
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    void adoptState(const Operator& previous) override;
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;

private:
    friend bool wetCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                               std::shared_ptr<const WetState>& out);
    friend std::size_t wetInnerOperatorCount(const Operator& op);
    friend uint64_t wetPlansMade(const Operator& op);

    // Guards levelOps and the inner operators' parameters. Never held with resultMutex.
    mutable std::mutex levelsMutex;
    // One inner Clump per level; grows on demand, never shrinks.
    std::vector<std::unique_ptr<Operator>> levelOps;
    // Guards lastResult and lastState.
    mutable std::mutex resultMutex;
    std::weak_ptr<const StrandSet> lastResult;
    std::shared_ptr<const WetState> lastState;
};

// The "levels" parameter clamped to 1 .. 5.
int64_t wetLevelCount(const ParamSet& params);

// The profile level k of `levels` gets at this wetness: 0 up to its start, a smooth rise, then
// (0.6 + 0.32 x)(2 - w) w to the tip. Bit for bit what the evaluation sets.
Ramp wetLevelProfile(uint64_t level, uint64_t levels, float wetness);

// The channel level k writes: base for level 0, else base followed by k.
std::string wetLevelChannel(const std::string& base, uint64_t level);

// Whether op is a Wet node whose last result is these strands (or them with the preview
// channel dropped); then out shares the state kept with it.
bool wetCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                    std::shared_ptr<const WetState>& out);

// How many inner Clump operators the Wet node holds; 0 for another operator.
std::size_t wetInnerOperatorCount(const Operator& op);

// The centre plans the inner Clump operators have built so far; 0 for another operator.
uint64_t wetPlansMade(const Operator& op);

void registerWetOperator(OperatorRegistry& registry);

} // namespace velloran
