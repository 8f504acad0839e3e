#pragma once

#include "graph/Operator.h"
#include "operators/interpolate/BindingEntry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran {

struct BindingChunk;
struct BindingRows;
struct Guide;
class OperatorRegistry;
struct RegionSource;
struct RegionSplit;

// "Interpolate": grows every incoming root into a strand shaped like the guides rooted around
// it. Keeps the state of its last evaluation and its two most recent bindings between
// evaluations, each under a mutex of its own, and hands both to the node that replaces it.
class InterpolateOp : public Operator {
public:
    // What the last evaluation leaves for the next one. The weak pointers never keep a strand
    // set alive, so a memo whose sets have gone matches nothing.
    struct Memo {
        std::weak_ptr<const StrandSet> lastOutput;
        std::weak_ptr<const StrandSet> lastInput;
        // Keeps the records of usableGuides alive.
        std::shared_ptr<const GuideSet> guides;
        std::vector<const Guide*> usableGuides;
        std::shared_ptr<const Binding> binding;
        std::vector<std::string> strandChannels;
        std::vector<std::string> pointChannels;
        uint64_t scalpKey = 0;
        uint64_t bindingKey = 0;
        std::shared_ptr<const RegionSource> regionSource;
        std::shared_ptr<const RegionSplit> regionSplit;
    };

    // The most bindings the list keeps.
    static constexpr std::size_t keptBindings = 2;

    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    // Binds the strands to the usable guides (or finds the binding kept for them) and shapes
    // every strand from its guides.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    // Reshapes only the strands bound to guides whose shape or values changed, when the strands,
    // the scalp, the guide ids and the value names are those of the last run; the result equals
    // a full run bit for bit.
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    // Takes another Interpolate's memo and bindings where this node has none yet.
    void adoptState(const Operator& previous) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    // The region map's content: a repainted colour set or a changed image re-evaluates.
    uint64_t contextHash(const EvalContext& context) const override;
    std::vector<ChannelUse> channelsWritten() const override;
    // The strands' and guides' channels reach the output; the scalp's do not.
    bool inputRequired(std::size_t input) const override;
    std::string role() const override;

    // A copy of the memo, taken under its lock.
    Memo memoCopy() const;
    // Replaces the memo in one step.
    void storeBindingCache(Memo memo);
    // Empties the memo (the strands passed through for want of guides).
    void clearBindingCache();

    // The binding kept under the guide-root key; when there is none, null, and `previous`
    // receives the newest kept binding made with the same binding key (other guide roots).
    std::shared_ptr<const Binding> findBinding(uint64_t guideRootKey, uint64_t bindingKey,
                                               std::shared_ptr<const Binding>& previous) const;
    // Remembers the binding as the newest, dropping those past keptBindings.
    void keepBinding(uint64_t guideRootKey, std::shared_ptr<const Binding> binding);
    // The kept bindings, newest first, copied under their lock.
    std::vector<BindingEntry> recentBindingsCopy() const;

    // The binding's chunks in strand order, as the GPU preview uploads them (a chunk pointer
    // that stays the same holds the same rows); empty without a binding.
    static std::vector<std::shared_ptr<const BindingChunk>>
    guideRowTable(const std::shared_ptr<const Binding>& binding);
    // The binding rows of the strands [first, first + count), the count clamped to the strands
    // the binding holds (none from past its end).
    static void fillGuideRows(const Binding& binding, std::size_t first, std::size_t count,
                              BindingRows& rows);

private:
    mutable std::mutex bindingsMutex_;
    std::vector<BindingEntry> recentBindings_;
    mutable std::mutex memoMutex_;
    Memo memo_;
};

void registerInterpolateOperator(OperatorRegistry& registry);

} // namespace velloran
