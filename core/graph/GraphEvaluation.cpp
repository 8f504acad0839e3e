/*
 * Pulls a result out of the node graph: a node looks for a result under its cache key, else
 * evaluates its sources recursively and then updates its previous outputs incrementally or runs in
 * full. One pass object carries the keys, and which of them are guesses, through the recursion.
 * With caching on, results stay in the nodes with stamps and change lists, from which later nodes
 * learn what changed. With caching off, they wait in a table that counts readers and go after the
 * last one. Controls and parameter inputs are settled before the requested node is evaluated.
 */
#include "graph/Graph.h"

#include "graph/Affect.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/PathResolver.h"
#include "graph/ScalarField.h"
#include "graph/affectBlend.h"
#include "graph/coerceParamValue.h"
#include "graph/detail/outsideHashes.h"
#include "graph/detail/resultStamp.h"
#include "graph/detail/verifyIncrementalRun.h"
#include "graph/evaluationSwitches.h"
#include "graph/strandChangesBetween.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace velloran {

namespace {

using ChangeList = std::vector<std::shared_ptr<const StrandChanges>>;

// A slot that no connection filled still equals a default PortValue and so counts as holding
// nothing.
bool holdsValue(const PortValue& value) { return !samePortValue(value, PortValue{}); }

// The innermost named node puts its name in front of a failure, once.
GraphError withNodeName(const GraphNode& node, const GraphError& error) {
    const std::string message = error.what();
    // The prefix test keeps the inner name: "node 'a': bad" stays as it is when it reaches node b,
    // while a bare "bad" becomes "node 'b': bad".
    if (node.name.empty() || message.rfind("node '", 0) == 0)
        return error;
    return GraphError("node '" + node.name + "': " + message);
}

std::string countText(std::size_t count) { return std::to_string(count); }

// The texts "a" and "b" give "a; b"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts)
        out += (out.empty() ? "" : "; ") + text;
    return out;
}

// Restores the thread's expression context when the pass ends.
class ExpressionContextScope {
public:
    // The swap returns the context that was active before, so scopes nested on one thread unwind
    // in reverse order. Only the pointer is held: the environment must outlive this object.
    explicit ExpressionContextScope(const ExpressionEnvironment* environment)
        : previous_(detail::swapExpressionContext(environment)) {}
    ~ExpressionContextScope() { detail::swapExpressionContext(previous_); }
    ExpressionContextScope(const ExpressionContextScope&) = delete;
    ExpressionContextScope& operator=(const ExpressionContextScope&) = delete;

private:
    const ExpressionEnvironment* previous_;
};

// Adopted results live for exactly one pass, however it ends.
class AdoptedResultsReset {
public:
    explicit AdoptedResultsReset(std::unordered_map<uint64_t, CacheEntry>& table) : table_(table) {}
    ~AdoptedResultsReset() { table_.clear(); }
    AdoptedResultsReset(const AdoptedResultsReset&) = delete;
    AdoptedResultsReset& operator=(const AdoptedResultsReset&) = delete;

private:
    std::unordered_map<uint64_t, CacheEntry>& table_;
};

// Binds the values arriving at exposed parameter slots: fields and ramps as they are, a
// whole-node number as its constant field unless the value was written into the parameter.
void bindExposedParams(GraphNode& node, const std::vector<PortValue>& inputs,
                       std::size_t inputCount) {
    ParamSet& params = node.op->params();
    for (std::size_t k = 0; k < node.exposedParams.size(); ++k) {
        // The slots behind the operator's own inputs belong to the exposed parameters in order:
        // with 2 inputs, exposedParams[0] reads inputs[2]. The caller must have grown the vector
        // to inputCount plus the number of exposed parameters.
        const PortValue& value = inputs[inputCount + k];
        const std::string& name = node.exposedParams[k];
        if (const auto field = sharedInput<FieldValue>(value)) {
            params.setField(name, field);
        } else if (const auto ramp = sharedInput<Ramp>(value)) {
            params.setRamp(name, ramp);
        } else if (const auto uniform = sharedInput<UniformValue>(value)) {
            // A name in inputOverrides has its number in the parameter itself, so no constant
            // field is bound over it.
            if (node.inputOverrides.count(name) == 0)
                if (auto constant = constantFieldOf(&uniform->value))
                    params.setField(name, std::move(constant));
        }
    }
}

// Whole-node values on Field ports become constant fields; strands and guides must arrive
// where they are taken.
void adaptInputs(const Operator& op, const std::vector<Port>& ports,
                 std::vector<PortValue>& inputs) {
    for (std::size_t i = 0; i < ports.size() && i < inputs.size(); ++i) {
        const Port& port = ports[i];
        if (port.type == PortType::Field) {
            if (const auto uniform = sharedInput<UniformValue>(inputs[i]))
                inputs[i] = constantFieldOf(&uniform->value);
            continue;
        }
        // Only strands and guides taken for each other are refused. A Curves port is not tested,
        // as it can receive either, and an empty slot passes too.
        const bool wrong = (port.type == PortType::Strands && sharedInput<GuideSet>(inputs[i])) ||
                           (port.type == PortType::Guides && sharedInput<StrandSet>(inputs[i]));
        if (wrong)
            throw GraphError(op.typeName() + " input '" + port.name + "' takes " +
                             (port.type == PortType::Strands ? "strands" : "guides") +
                             " but gets " + portValueWord(inputs[i]) + " from the node before it");
    }
}

// Hands the node's previous outputs back after an incremental attempt, whatever it left.
void takeBackPrevious(GraphNode& node, IncrementalInput& record, bool several) {
    // The flag must be the one that chose which member of the record was filled; with the other
    // value the node would get back an empty result.
    if (several) {
        node.cachedOutputs = std::move(record.previousOutputs);
    } else {
        node.cachedOutputs.resize(1);
        node.cachedOutputs[0] = std::move(record.previous);
    }
}

// Blends the full result's first output with the first input by the node's affect.
void applyAffect(GraphNode& node, EvalContext& context, const std::vector<PortValue>& inputs,
                 std::vector<PortValue>& outputs) {
    const auto input = inputs.empty() ? nullptr : sharedInput<StrandSet>(inputs[0]);
    const auto result = outputs.empty() ? nullptr : sharedInput<StrandSet>(outputs[0]);
    // The same object on both sides means the operator passed its input on, so a blend would
    // change nothing.
    if (!input || !result || input == result)
        return;
    ScalarField field(node.op->params(), "affect", context.scalp(), nullptr);
    std::shared_ptr<const StrandSet> blended = affectBlend(input, result, field);
    // Without a blend the full result stays in outputs[0], and the warning is the only trace.
    if (!blended) {
        context.warn("affect is not applied: this node changes how many strands or points there "
                     "are");
        return;
    }
    // The operator hears of both sets before the blended one takes the result's place in
    // outputs[0].
    node.op->afterAffect(result, blended);
    outputs[0] = std::move(blended);
}

// Marks which changes touched channel values only, against the held outputs.
void flagAttributeChanges(const GraphNode& node, const std::vector<PortValue>& outputs,
                          ChangeList& changes) {
    const std::size_t count = std::min(outputs.size(), node.cachedOutputs.size());
    for (std::size_t j = 0; j < count; ++j) {
        const auto fresh = sharedInput<StrandSet>(outputs[j]);
        // A shared object is unchanged by definition, and an output that is not strands has no
        // channels to flag.
        if (!fresh || fresh == sharedInput<StrandSet>(node.cachedOutputs[j]))
            continue;
        const bool flag = attributesOnlyChange(node.cachedOutputs[j], outputs[j]);
        const bool present = j < changes.size();
        const bool current = present && changes[j] && changes[j]->attributesOnly;
        if (present && current == flag)
            continue;
        // Change records are shared as const, so a new flag goes into a copy and other holders
        // keep what they had.
        StrandChanges updated = present && changes[j] ? *changes[j] : StrandChanges{};
        updated.attributesOnly = flag;
        // Outputs skipped earlier get null entries: if the list is empty and only output 2 is
        // fresh, it becomes null, null, entry.
        if (!present)
            changes.resize(j + 1);
        changes[j] = std::make_shared<const StrandChanges>(std::move(updated));
    }
}

// The values are shared as const, so the mark is set on a copy that replaces the pointer; an
// operator still holding the old value does not see it change.
void markTimeVarying(std::vector<PortValue>& outputs) {
    for (PortValue& value : outputs) {
        const auto uniform = sharedInput<UniformValue>(value);
        if (!uniform || uniform->timeVarying)
            continue;
        auto marked = std::make_shared<UniformValue>(*uniform);
        marked->timeVarying = true;
        value = std::shared_ptr<const UniformValue>(std::move(marked));
    }
}

// Keys every node whose key guessed again, now that the inputs pulled tell more. Each stays in
// the pass's key set, which marks the results the pass used.
void rekeyGuessed(const Graph& graph, const EvalContext& context, EvaluationPass& pass) {
    // Exchanging leaves the pass's set empty, so afterwards it names only keys that were guessed
    // anew.
    const std::set<uint32_t> guessed = std::exchange(pass.guessedKeys, {});
    // All guessed keys go before the first one is computed again; otherwise a new key could be
    // built on an old guess still in the table.
    for (const uint32_t id : guessed)
        pass.keys.erase(id);
    for (const uint32_t id : guessed)
        graph.cacheKey(id, context, pass);
}

bool sameOutputs(const std::vector<PortValue>& a, const std::vector<PortValue>& b) {
    // The sizes are compared first because std::equal reads as many elements of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), samePortValue);
}

} // namespace

// Runs one whole pass. The scope objects set up the state that evaluation reads and undo it in
// reverse order on return or exception, so their order of declaration matters: the environment
// comes before the scope that points to it.
std::vector<PortValue> Graph::evaluateOutputs(uint32_t id, const EvalContext& context) {
    AdoptedResultsReset adoptedReset(adoptedResults);
    EvaluationPass pass;
    // Resolutions are taken from the viewport only when the context gives no segment count of at
    // least 1.
    if (context.segments < 1)
        pass.resolutions = strandResolutions(context.viewport);
    const ScopedPathResolver resolver(context.pathResolver);
    const detail::TextureHashScope textures;
    const ExpressionEnvironment environment = detail::expressionEnvironment(context);
    const ExpressionContextScope expressions(&environment);
    applyControls(context);

    std::vector<bool> visited;
    if (!caching) {
        adoptedResults.clear();
        // Parameter inputs get a table of their own, so their results and use counts do not mix
        // with the reader counts of the main evaluation.
        TransientResults paramTransient;
        resolveParamInputs(id, context, pass, &paramTransient, visited);
        TransientResults transient;
        // The counts must be complete before the first node runs, since evaluateNode lowers them
        // and drops a result when they run out.
        countReaders(id, transient);
        std::vector<PortValue> outputs = evaluateNode(id, context, pass, &transient);
        return context.keepFullSet ? outputs : applyPreview(id, outputs, false);
    }

    resolveParamInputs(id, context, pass, nullptr, visited);
    std::vector<PortValue> outputs = evaluateNode(id, context, pass, nullptr);
    if (!context.keepFullSet)
        outputs = applyPreview(id, outputs, true);
    ++epoch;
    // Every node with a key in this pass is stamped as used, whether its result was computed or
    // found. This comes before trimming; a cacheLimit of 0 means no trimming at all.
    for (const auto& entry : pass.keys)
        nodes.at(entry.first).lastUsedEpoch = epoch;
    if (cacheLimit != 0)
        trimCache(id);
    // The last chance for waiting results, because the table is cleared when this method returns.
    if (!adoptedResults.empty())
        adoptPendingResults(context, pass);
    return outputs;
}

void Graph::adoptPendingResults(const EvalContext& context, EvaluationPass& pass) {
    // Goes over all nodes of the graph, not just those the pass evaluated, so a node that nobody
    // pulled can still take over a result made for its current key.
    for (auto& [id, n] : nodes) {
        const uint64_t key = cacheKey(id, context, pass);
        // The node already holds a result for this key, so there is nothing to take over.
        if (n.hasResult && key == n.cachedKey)
            continue;
        const auto adopted = adoptedResults.find(key);
        if (adopted == adoptedResults.end())
            continue;
        // A node without an own key in this pass is entered with 0.
        const auto own = pass.ownKeys.find(id);
        n.adoptEntry(adopted->second, key, own == pass.ownKeys.end() ? 0 : own->second);
    }
}

// Counts connections, not reading nodes: a source wired to two inputs of one node counts 2, which
// matches evaluateNode giving up one use per connection. The requested node gets no count for the
// caller.
void Graph::countReaders(uint32_t id, TransientResults& transient) const {
    std::vector<uint32_t> stack{id};
    std::vector<bool> expanded;
    while (!stack.empty()) {
        const uint32_t current = stack.back();
        stack.pop_back();
        const auto it = nodes.find(current);
        if (it == nodes.end())
            continue;
        if (expanded.size() <= current)
            expanded.resize(static_cast<std::size_t>(current) + 1, false);
        // A node is expanded once however often it is reached. If b and c both read a, and d reads
        // b and c, a ends at 2; were b expanded again for a second reader, a would be counted too
        // high and its result kept too long.
        if (expanded[current])
            continue;
        expanded[current] = true;
        for (const uint32_t source : it->second.sources) {
            if (source == 0)
                continue;
            ++transient.useCounts[source];
            stack.push_back(source);
        }
    }
}

PortValue Graph::evaluate(uint32_t id, const EvalContext& context) {
    std::vector<PortValue> outputs = evaluateOutputs(id, context);
    return outputs.empty() ? PortValue{} : std::move(outputs[0]);
}

PortValue Graph::evaluateOutput(uint32_t id, std::size_t index, const EvalContext& context) {
    // The index is checked against the declared outputs first, so a wrong one fails before
    // anything runs.
    const Operator& op = nodeOperatorConst(id);
    if (index >= op.outputs().size())
        throw GraphError(op.typeName() + " has no output " + std::to_string(index));
    std::vector<PortValue> outputs = evaluateOutputs(id, context);
    // A declared output for which the evaluation returned no value comes back empty.
    return index < outputs.size() ? std::move(outputs[index]) : PortValue{};
}

std::shared_ptr<const StrandSet> Graph::evaluateStrands(uint32_t id, const EvalContext& context) {
    // Null when the first output is not a strand set.
    return sharedInput<StrandSet>(evaluate(id, context));
}

// Evaluates one node and, through recursion, what it reads. A null transient table selects the
// cached mode, where keys are looked up and the result is stored in the node at the end; otherwise
// keys, stamps and incremental runs are left out. The order is fixed: look up, pull the inputs,
// look up again if the key changed, bind and adapt, run, then store. A failure leaves before the
// storing step.
std::vector<PortValue> Graph::evaluateNode(uint32_t id, const EvalContext& context,
                                           EvaluationPass& pass, TransientResults* transient) {
    GraphNode& n = node(id);
    EvalContext nodeCtx = nodeContext(id, context, pass);
    Operator& op = *n.op;

    // A held or adopted result under the current key is reused without running anything.
    const auto heldResult = [&](uint64_t key) {
        bool hit = n.hasResult && n.cachedKey == key;
        if (!hit) {
            if (const auto adopted = adoptedResults.find(key); adopted != adoptedResults.end()) {
                // Adoption moves the entry into the node's own state, after which n.cachedOutputs
                // can be read as for a held result.
                n.adoptEntry(adopted->second, key, pass.ownKeys[id]);
                hit = true;
            }
        }
        if (hit && op.reevaluatesOnCacheHit()) {
            try {
                // The inputs are empty because on the first look-up the sources have not been
                // pulled yet.
                n.cachedOutputs = op.evaluateAll(nodeCtx, {});
            } catch (const GraphError& e) {
                throw withNodeName(n, e);
            }
            // The run time shows 0 for such a hit, while costMs keeps the time of the last real
            // run.
            if (const auto ms = runMs.find(id); ms != runMs.end())
                ms->second = 0.0;
        }
        return hit;
    };
    uint64_t key = 0;
    if (transient != nullptr) {
        // A second reader gets the kept result; running the node again would also use up its
        // sources' reader counts twice.
        if (const auto kept = transient->results.find(id); kept != transient->results.end())
            return kept->second;
    } else {
        key = cacheKey(id, context, pass);
        if (heldResult(key))
            return n.cachedOutputs;
    }

    // Inputs are pulled first; a failure upstream keeps the upstream node's name only.
    const std::size_t slots = n.sources.size();
    std::vector<PortValue> inputs(slots);
    // An unconnected slot keeps the "no changes" entry and so does not stand in the way of an
    // incremental run.
    ChangeList inputChangeList(slots, noStrandChanges());
    std::vector<uint64_t> stamps(slots, 0);
    for (std::size_t i = 0; i < slots; ++i) {
        const uint32_t source = n.sources[i];
        if (source == 0)
            continue;
        const std::vector<PortValue> values = evaluateNode(source, context, pass, transient);
        // If the source returned fewer values than the connection asks for, the input stays empty.
        if (n.sourceOutputs[i] < values.size())
            inputs[i] = values[n.sourceOutputs[i]];
        if (transient != nullptr) {
            // Null stands for an unknown change, as the uncached mode stores no earlier result to
            // compare with.
            inputChangeList[i] = nullptr;
            continue;
        }
        const GraphNode& feeder = nodeConst(source);
        // The stamp is stored with this node's result and records which state of the source it was
        // made from.
        stamps[i] = feeder.resultStamp;
        inputChangeList[i] = inputChanges(n, i, feeder);
    }

    // A pass nobody waits for any more ends before the next node's own work.
    if (context.cancelled && context.cancelled->load(std::memory_order_relaxed))
        throw GraphError("evaluation cancelled");

    // The key guessed what a bypassed node upstream passes on; with the inputs pulled that is
    // known, and a result is only ever kept under a key that does not guess.
    if (transient == nullptr) {
        if (pass.guessedKeys.count(id) != 0)
            rekeyGuessed(*this, context, pass);
        // The key may have been replaced here or while another node was evaluated. A second
        // look-up under the known key can still save the run.
        if (const uint64_t known = pass.keys.at(id); known != key) {
            key = known;
            if (heldResult(key))
                return n.cachedOutputs;
        }
    }

    const std::vector<Port> ins = op.inputs();
    const std::size_t inputCount = ins.size();
    const std::size_t minimum = inputCount + n.exposedParams.size();
    // A node may have fewer connections than ports and exposed parameters together; the missing
    // slots become empty and unchanged, so the indexing below stays in range.
    if (inputs.size() < minimum) {
        inputs.resize(minimum);
        inputChangeList.resize(minimum, noStrandChanges());
    }

    // Set once the previous outputs are handed to the operator, which may alter them in place.
    // From then on a failure must drop the held result instead of leaving it under its old key.
    bool handedOver = false;
    bool bypassed = false;
    bool incremental = false;
    bool passed = false;
    std::vector<PortValue> outputs;
    ChangeList changes;
    {
        MessageScope scope(nodeCtx);
        try {
            // Reads the slots behind the operator's inputs, so it has to run before inputs is cut
            // down to inputCount.
            bindExposedParams(n, inputs, inputCount);
            const AffectLevel affect = affectLevel(op);
            // Bypassing needs an input that holds a value and has the output's type; without one,
            // even a skipped node runs.
            bypassed = (n.nodeSkipped(context.viewport) || affect == AffectLevel::none) &&
                       inputCount > 0 && op.output().type == ins[0].type && holdsValue(inputs[0]);
            // The incremental call is told about changes of the operator's inputs only, so a
            // changed or unknown parameter input has to rule it out here.
            const bool paramInputsUnchanged =
                std::all_of(inputChangeList.begin() + static_cast<std::ptrdiff_t>(inputCount),
                            inputChangeList.end(),
                            [](const auto& change) { return change && change->nothingChanged(); });

            inputs.resize(inputCount);
            adaptInputs(op, ins, inputs);
            const std::vector<Port> outs = op.outputs();
            const auto guides = inputCount > 0 ? sharedInput<GuideSet>(inputs[0]) : nullptr;
            // An operator from curves to curves works on strands: arriving guides are turned into
            // strands for the run and the curve outputs turned back afterwards.
            const bool converting = op.output().type == PortType::Curves && inputCount > 0 &&
                                    ins[0].type == PortType::Curves && guides != nullptr;
            // Kept from before the conversion, so a bypassed node passes on the guides themselves.
            const PortValue first = inputs.empty() ? PortValue{} : inputs[0];
            if (converting && !bypassed)
                inputs[0] = strandsFromGuides(*guides);

            const auto own = pass.ownKeys.find(id);
            // A held result serves as a starting point only if the node's own key is the same, its
            // parameter inputs are unchanged and the number of outputs still fits. Converting
            // nodes are left out because they hold guides while the operator makes strands.
            const bool candidate = transient == nullptr && incrementalEnabled() && n.hasResult &&
                                   own != pass.ownKeys.end() && own->second == n.ownKey &&
                                   !bypassed && !converting && paramInputsUnchanged &&
                                   n.cachedOutputs.size() == outs.size();
            const bool several = outs.size() > 1;

            const auto start = std::chrono::steady_clock::now();
            if (bypassed) {
                outputs.resize(outs.size());
                // The first output always gets the input, later ones only if they share its type:
                // for a strands input, outputs of type strands, field, strands become input,
                // empty, input.
                for (std::size_t j = 0; j < outs.size(); ++j)
                    if (j == 0 || outs[j].type == ins[0].type)
                        outputs[j] = first;
                passed = true;
            } else {
                // Under a partial affect the node holds the blended set, not what the operator
                // itself made, so an update cannot start from it.
                if (candidate && affect != AffectLevel::partial) {
                    IncrementalInput record;
                    // Moved rather than copied, so that the node keeps no second reference to the
                    // arrays the operator may reuse.
                    if (several)
                        record.previousOutputs = std::move(n.cachedOutputs);
                    else
                        record.previous = std::move(n.cachedOutputs[0]);
                    handedOver = true;
                    record.inputChanges.assign(inputChangeList.begin(),
                                               inputChangeList.begin() +
                                                   static_cast<std::ptrdiff_t>(inputCount));
                    record.ownsPrevious = true;
                    std::vector<PortValue> snapshot;
                    // Taken before the run, since the operator may overwrite the previous outputs
                    // that the check needs.
                    if (verifyIncrementalEnabled())
                        snapshot = detail::snapshotOutputs(
                            several ? record.previousOutputs
                                    : std::vector<PortValue>{record.previous});
                    std::vector<PortValue> made(1);
                    std::vector<StrandChanges> madeChanges(1);
                    bool ran = false;
                    try {
                        ran = several ? op.evaluateIncrementalAll(nodeCtx, inputs, record, made,
                                                                  madeChanges)
                                      : op.evaluateIncremental(nodeCtx, inputs, record, made[0],
                                                               madeChanges[0]);
                    } catch (...) {
                        // The node gets its outputs back here, and the outer handlers then drop
                        // them because handedOver is set.
                        takeBackPrevious(n, record, several);
                        throw;
                    }
                    // Needed also when the operator declined: the comparison and the attribute
                    // flags below read the node's previous outputs.
                    takeBackPrevious(n, record, several);
                    if (ran) {
                        if (made.size() != outs.size() || madeChanges.size() != outs.size())
                            throw GraphError(op.typeName() + " made " + countText(made.size()) +
                                             " values incrementally for " + countText(outs.size()) +
                                             " outputs");
                        ++incrementalEvaluations;
                        if (verifyIncrementalEnabled())
                            detail::verifyIncrementalRun(op, nodeCtx, inputs, made, snapshot,
                                                         madeChanges);
                        outputs = std::move(made);
                        for (StrandChanges& change : madeChanges)
                            changes.push_back(
                                std::make_shared<const StrandChanges>(std::move(change)));
                        incremental = true;
                    }
                }
                if (!incremental) {
                    // Reached when no incremental run was possible and also when the operator
                    // declined one.
                    outputs = op.evaluateAll(nodeCtx, inputs);
                    if (outputs.size() != outs.size())
                        throw GraphError(op.typeName() + " made " + countText(outputs.size()) +
                                         " values for " + countText(outs.size()) + " outputs");
                    if (affect == AffectLevel::partial)
                        applyAffect(n, nodeCtx, inputs, outputs);
                    // The operator may return its input unchanged without being bypassed. A
                    // converted input never counts, as the output becomes a new guide set.
                    passed = !converting && !outputs.empty() && holdsValue(first) &&
                             samePortValue(outputs[0], first);
                    // Outputs are compared only when each input can say which strands changed. One
                    // unknown change or one marked "all" leaves the list empty.
                    const bool inputsListed = std::all_of(
                        inputChangeList.begin(),
                        inputChangeList.begin() + static_cast<std::ptrdiff_t>(inputCount),
                        [](const auto& change) { return change && !change->all; });
                    if (!passed && candidate && compareChangesEnabled() && inputsListed)
                        for (std::size_t j = 0; j < outputs.size(); ++j)
                            changes.push_back(strandChangesBetween(
                                j < n.cachedOutputs.size() ? n.cachedOutputs[j] : PortValue{},
                                outputs[j]));
                }
            }

            // A node that passed its input on again passes on the input's change too.
            if (passed && n.passedThrough) {
                // Both this result and the held one must be passed-on inputs. Had the held one
                // been computed, the input's change would not describe the difference between the
                // two outputs.
                if (changes.empty())
                    changes.resize(1);
                if (!changes[0])
                    changes[0] = inputChangeList[0];
            }

            // The strands existed for the operator's run only, so what leaves the node is guides
            // again.
            if (converting && !bypassed)
                for (std::size_t j = 0; j < outputs.size() && j < outs.size(); ++j)
                    if (outs[j].type == PortType::Curves)
                        if (const auto strands = sharedInput<StrandSet>(outputs[j]))
                            outputs[j] = guidesFromStrands(*strands, false);

            // Bindings belong to this one run; both handlers below clear them too, so no field or
            // ramp stays bound after a failure.
            op.params().clearBindings();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            runMs[id] = ms;
            costMs[id] = ms;

            // Only the first output's change is counted: 3 listed strands give "incremental 3" or
            // "full 3", a null or complete change gives "all". A full run without any list is
            // plain "full".
            const std::string count = changes.empty() || !changes[0] || changes[0]->all
                                          ? std::string("all")
                                          : countText(changes[0]->strands.size());
            runKinds[id] = bypassed           ? std::string("bypass")
                           : incremental      ? "incremental " + count
                           : !changes.empty() ? "full " + count
                                              : std::string("full");

            // Runs while the node still holds its previous outputs, and after the run kind is
            // written, because it can add entries to an empty list and would turn "full" into a
            // counted kind.
            if (transient == nullptr && n.hasResult)
                flagAttributeChanges(n, outputs, changes);

            if (!bypassed) {
                std::string note = joined(scope.messages());
                const std::string status = op.statusNote(nodeCtx);
                if (!status.empty())
                    note += (note.empty() ? "" : "; ") + status;
                // An incremental run with nothing to say leaves the earlier note in place; only a
                // silent full run removes it.
                if (!note.empty())
                    notes[id] = note;
                else if (!incremental)
                    notes.erase(id);
            }
            // Values that depend on a control or on time carry the mark onward to the nodes that
            // read them.
            if (!n.paramControls.empty() || n.timeVarying)
                markTimeVarying(outputs);
            ++nodeEvaluations;
        } catch (const GraphError& e) {
            op.params().clearBindings();
            if (handedOver)
                n.dropResult();
            throw withNodeName(n, e);
        } catch (...) {
            op.params().clearBindings();
            if (handedOver)
                n.dropResult();
            throw;
        }
    }

    if (transient != nullptr) {
        // Gives up one use per connection. With two readers the count goes from 2 to 1 to 0, and
        // the second one drops the source's result.
        for (const uint32_t source : n.sources) {
            if (source == 0)
                continue;
            if (--transient->useCounts[source] < 1)
                transient->results.erase(source);
        }
        // The reader now waiting is still counted, so even a single reader causes storing. The
        // requested node has no readers and is not kept.
        if (transient->useCounts[id] > 0)
            transient->results[id] = outputs;
        return outputs;
    }

    // Equal outputs keep their stamp even under a new key, so the nodes after this one see no
    // change. Otherwise the change list describes the step from previousStamp to resultStamp, and
    // a first result has 0 and no list.
    if (!(n.hasResult && sameOutputs(outputs, n.cachedOutputs))) {
        n.previousStamp = n.hasResult ? n.resultStamp : 0;
        n.changes = n.hasResult ? std::move(changes) : ChangeList{};
        n.resultStamp = detail::newResultStamp();
    }
    // The result this one replaces may also wait among the adopted ones under its old key. Only
    // a node computing the very same thing could still ask for it (and would run again); let
    // go here, its arrays serve the nodes after this one instead of waiting for the pass's end.
    if (n.hasResult && n.cachedKey != key)
        adoptedResults.erase(n.cachedKey);
    // These fields describe one result and are replaced together; the next evaluation reads them
    // to decide on a hit, on an incremental run and on what changed at the inputs.
    n.cachedKey = key;
    n.cachedOutputs = outputs;
    n.hasResult = true;
    n.ownKey = pass.ownKeys[id];
    n.inputStamps = std::move(stamps);
    n.passedThrough = passed;
    return outputs;
}

} // namespace velloran
