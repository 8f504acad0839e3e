/*
 * Splits one strand set into four outputs. A full run has splitPlan turn the parameters into
 * intervals, routeStrands sort the strand indices into four lists and the lists become strand
 * sets; remember() then stores that routing with weak references to the sets. An incremental run
 * trusts the routing only if the previous outputs it is handed are those very sets, then re-routes
 * just the changed strands. Both paths end in remember(), because the next incremental run
 * compares against what was stored there. The mutex guards memory_ alone, and work is done on
 * copies outside it.
 */
#include "operators/SplitOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "operators/SplitRouting.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/writeSubsetBack.h"

#include <algorithm>

namespace velloran {

namespace {

// The input itself when the list holds every strand, else a new set of the listed strands.
std::shared_ptr<const StrandSet> routedSet(const std::shared_ptr<const StrandSet>& input,
                                           const std::vector<uint32_t>& list) {
    // A routing's lists ascend and hold an index once, so a list as long as the input can only be
    // 0, 1, 2 and so on: sharing the input gives the same strands without a copy.
    if (list.size() == input->strandCount())
        return input;
    return std::make_shared<const StrandSet>(input->subset32(list));
}

// writableCopy of previous output k, under the take-over rule of a single output.
std::shared_ptr<StrandSet> writableOutputCopy(const std::shared_ptr<const StrandSet>& previous,
                                              IncrementalInput& record, std::size_t k) {
    // writableCopy takes a record with one previous output, so entry k is moved into a temporary
    // record and whatever is left of it is moved back. The other entries of previousOutputs stay
    // untouched.
    IncrementalInput single;
    single.ownsPrevious = record.ownsPrevious;
    single.previous = std::move(record.previousOutputs[k]);
    std::shared_ptr<StrandSet> copy = writableCopy(previous, single);
    record.previousOutputs[k] = std::move(single.previous);
    return copy;
}

} // namespace

std::string SplitOp::typeName() const { return "Split"; }

std::vector<Port> SplitOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port SplitOp::output() const { return Port{"a", PortType::Curves}; }

std::vector<Port> SplitOp::outputs() const {
    return {Port{"a", PortType::Curves}, Port{"b", PortType::Curves}, Port{"c", PortType::Curves},
            Port{"d", PortType::Curves}};
}

// Returned by value, so the caller's weak references and routing come from the same evaluation
// even if remember() replaces memory_ meanwhile.
SplitOp::Memory SplitOp::memory() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

void SplitOp::remember(const std::vector<PortValue>& outputs,
                       std::shared_ptr<const SplitRouting> routing) {
    // Built before the lock is taken, so the lock covers only the final move and a reader sees
    // either the old memory or the new one, not a mixture.
    Memory memory;
    for (std::size_t k = 0; k < splitOutputCount; ++k)
        memory.outputs[k] = sharedInput<StrandSet>(outputs[k]);
    memory.routing = std::move(routing);
    std::lock_guard lock(mutex_);
    memory_ = std::move(memory);
}

PortValue SplitOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    // All four outputs are still computed and remembered; only a is returned.
    return evaluateAll(context, inputs).front();
}

std::vector<PortValue> SplitOp::evaluateAll(EvalContext& context,
                                            const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Split");
    const SplitPlan plan = splitPlan(params(), context.scalp(), *input);
    auto routing = std::make_shared<const SplitRouting>(routeStrands(plan, *input));
    std::vector<PortValue> outputs;
    // If one list holds every strand the others are empty, and routedSet can pass the input on.
    // Otherwise one call builds the four subsets together. With an empty input all the lists match
    // its count of 0, so all four outputs are the input itself.
    if (std::any_of(routing->lists.begin(), routing->lists.end(),
                    [&](const auto& list) { return list.size() == input->strandCount(); })) {
        for (const std::vector<uint32_t>& list : routing->lists)
            outputs.push_back(strandsValue(routedSet(input, list)));
    } else {
        for (StrandSet& set : input->subsetsOfAscending(routing->lists))
            outputs.push_back(strandsValue(std::make_shared<const StrandSet>(std::move(set))));
    }
    remember(outputs, std::move(routing));
    return outputs;
}

// Each return of false comes before outputs, outputChanges or the previous outputs are written, so
// the caller can still run evaluateAll.
bool SplitOp::evaluateIncrementalAll(EvalContext& context, const std::vector<PortValue>& inputs,
                                     IncrementalInput& record, std::vector<PortValue>& outputs,
                                     std::vector<StrandChanges>& outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Split");
    const std::shared_ptr<const StrandChanges> inputChanges = incrementalChanges(record, 0);
    if (!inputChanges || record.previousOutputs.size() != splitOutputCount)
        return false;
    // A snapshot: the checks below and the moves must use one and the same routing.
    const Memory memory = this->memory();
    if (!memory.routing)
        return false;
    std::array<std::shared_ptr<const StrandSet>, splitOutputCount> previous;
    uint64_t routed = 0;
    for (std::size_t k = 0; k < splitOutputCount; ++k) {
        previous[k] = sharedInput<StrandSet>(record.previousOutputs[k]);
        // Same pointer means the remembered routing describes this very set. An expired weak
        // reference locks to null and cannot equal the non-null previous output. The size check
        // makes a position in list k also a strand position in output k.
        if (!previous[k] || previous[k] != memory.outputs[k].lock() ||
            previous[k]->strandCount() != memory.routing->lists[k].size())
            return false;
        routed += previous[k]->strandCount();
    }
    // The old lists cover the old input exactly, so another total means strands were added or
    // removed: 10 routed strands cannot describe an input of 12.
    if (routed != input->strandCount())
        return false;
    const SplitPlan plan = splitPlan(params(), context.scalp(), *input);
    // A select value that is not local to its strand could change for a strand outside the change
    // list, which would then stay in the wrong output.
    if (plan.select && !plan.select->isStrandLocal())
        return false;

    // A repeated index would leave and join twice and so sit twice in its new output.
    SplitMoves moves;
    if (!moveChangedStrands(plan, *input, *memory.routing,
                            sortedUniqueChanges(inputChanges)->strands, moves))
        return false;
    // If no strand changes output the old lists still hold, and the routing is shared instead of
    // copied.
    const std::shared_ptr<const SplitRouting> routing =
        moves.anyReformed()
            ? std::make_shared<const SplitRouting>(movedRouting(*memory.routing, moves))
            : memory.routing;

    outputs.assign(splitOutputCount, PortValue{});
    // Re-formed outputs keep this default record instead of a list, since strands leaving or
    // joining shift the positions of those after them.
    outputChanges.assign(splitOutputCount, StrandChanges());
    for (std::size_t k = 0; k < splitOutputCount; ++k) {
        const std::vector<uint32_t>& list = routing->lists[k];
        // If strand 2 moves from a to b, both are re-formed, while c and d take one of the
        // branches below.
        if (moves.reformed[k]) {
            outputs[k] = strandsValue(routedSet(input, list));
        } else if (list.size() == input->strandCount()) {
            // This output holds the whole input in input order, so positions equal input indices
            // and the input's change record fits unaltered.
            outputs[k] = strandsValue(input);
            outputChanges[k] = *inputChanges;
        } else if (moves.stay[k].empty()) {
            // None of this output's strands changed, which the explicit empty list tells whoever
            // reads the record.
            outputs[k] = strandsValue(previous[k]);
            outputChanges[k] = StrandChanges(std::vector<uint32_t>{});
        } else {
            std::shared_ptr<StrandSet> out = writableOutputCopy(previous[k], record, k);
            const std::vector<uint32_t>& stay = moves.stay[k];
            // Input indices and output positions differ here. With the list 1, 4, 7 and strand 4
            // changed, stay is 4 and stayAt is 1: input strand 4 overwrites output strand 1, and
            // the change record names 1.
            writeSubsetBack(*out, input->subset32(stay), moves.stayAt[k]);
            outputChanges[k] = StrandChanges(moves.stayAt[k]);
            outputs[k] = strandsValue(std::move(out));
        }
    }
    remember(outputs, routing);
    return true;
}

void SplitOp::adoptState(const Operator& previous) {
    const auto* other = dynamic_cast<const SplitOp*>(&previous);
    if (!other || other == this)
        return;
    // The other operator's lock is released before this one's is taken. Holding both could
    // deadlock two operators adopting from each other.
    Memory adopted = other->memory();
    std::lock_guard lock(mutex_);
    // Memory from this operator's own evaluation wins over the adopted one.
    if (!memory_.routing)
        memory_ = std::move(adopted);
}

std::vector<ParamSpec> SplitOp::paramSpecs() const {
    // Only the ratio of the weights counts: 1 and 1 halve the strands just as 0.5 and 0.5 do. The
    // soft range is therefore no upper limit.
    const auto weight = [](const char* name, double value, const char* output) {
        return ParamSpec(name, value, std::string("Share of the strands sent to ") + output)
            .notAnimatable()
            .min(0)
            .softRange(0, 1);
    };
    return {
        detail::withChoices(ParamSpec("mode", std::string("random"),
                                      "random: each strand's output picked by its ID; map: by "
                                      "select"),
                            {"random", "map"}),
        weight("weightA", 1.0, "a"),
        weight("weightB", 1.0, "b"),
        weight("weightC", 0.0, "c"),
        weight("weightD", 0.0, "d"),
        ParamSpec("select", 0.0,
                  "With mode map: a 0-1 value per strand, where it falls among the shares picks "
                  "the output (mappable: a painted map, a channel)")
            .notAnimatable()
            .range(0, 1)
            .showWhen("mode", {"map"}),
        ParamSpec("seed", 0LL, "Random seed")
            .notAnimatable()
            .advanced()
            .showWhen("mode", {"random"}),
    };
}

// splitPlan is given the scalp to resolve select.
std::vector<std::string> SplitOp::graphInputsRead() const { return {"scalp"}; }

std::string SplitOp::role() const { return "feathers"; }

void registerSplitOperator(OperatorRegistry& registry) {
    registry.add("Split",
                 OperatorInfo{"feathers",
                              "Sends each strand to one of four outputs by share or by a map: "
                              "several designs on one set.",
                              "outputs share designs",
                              {}},
                 [] { return std::make_unique<SplitOp>(); });
}

} // namespace velloran
