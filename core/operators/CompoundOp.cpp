/*
 * Runs a whole inner graph as if it were one node. The definition text is parsed when it changes
 * and the result, or the failure, is kept; evaluation then copies the exposed values into the
 * inner nodes, publishes the inputs under reserved names in a scope of its own and evaluates the
 * inner graph once per pass. Two locks are in play: mutex_ guards the parsed state of this node,
 * and the definition's own mutex guards the inner graph and must be held while that graph is
 * changed or walked. Hashes are folded from the inner nodes after the same values and names are
 * applied.
 */
#include "operators/CompoundOp.h"

#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/GraphInputs.h"
#include "graph/NodeDefinition.h"
#include "graph/OperatorRegistry.h"
#include "graph/paramSpecs.h"
#include "operators/InputOp.h"
#include "strands/hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

namespace velloran {

namespace {

using nlohmann::json;

const char* const kNotInstalled =
    "this groom holds no copy of it and the library has none: install the node, then Update it";

// Address of the object a value holds, 0 when empty.
uint64_t heldAddress(const PortValue& value) {
    // An empty value and a typed null pointer both give 0.
    return std::visit(
        [](const auto& held) -> uint64_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
                return 0;
            else
                return reinterpret_cast<uintptr_t>(held.get());
        },
        value);
}

// The change stamp of a value published for pass p: the same object in the same pass keeps
// its stamp, so inner nodes fed it are served from the inner cache.
uint64_t inputStamp(const PortValue& value, long long pass) {
    // The pass is mixed in, so the same object fed to passes 1 and 2 gets two stamps. As the stamp
    // rests on an address, the object must stay alive while cached results depend on it;
    // heldInputs sees to that for the inputs.
    return hashCombine(hashMix(heldAddress(value)), static_cast<uint64_t>(pass + 29));
}

// The iteration field is made anew on every pass, so its address says nothing. Stamping by pass
// number gives pass 3 the same stamp in every evaluation.
uint64_t passStamp(long long pass) { return hashMix(static_cast<uint64_t>(pass + 6114)); }

// The first published input that can take a pass's result back.
std::optional<std::size_t> feedbackInput(const std::vector<Port>& declared, std::size_t given) {
    // Looks only at inputs both declared and given: for a Mesh followed by Curves the answer is 1,
    // and for meshes alone there is none.
    for (std::size_t i = 0; i < std::min(declared.size(), given); ++i)
        if (declared[i].type == PortType::Strands || declared[i].type == PortType::Curves)
            return i;
    return std::nullopt;
}

// The inner spec as the compound shows it under the exposed name.
ParamSpec exposedSpec(ParamSpec spec, const std::string& name, const Operator& inner,
                      const CompoundDefinition::ParamOverride* override) {
    // Kept because the name is overwritten next, while the inner node's values are still looked up
    // under the old one.
    const std::string innerName = spec.name;
    spec.name = name;
    spec.showRule = {};
    if (const auto value = inner.params().values.find(innerName);
        value != inner.params().values.end())
        spec.defaultValue = value->second;
    if (spec.portMode != ParamPortMode::none)
        spec.portMode = ParamPortMode::uniform;
    // Each field is replaced only if the override gives it; an empty description or an unset limit
    // leaves the inner spec's.
    if (override) {
        if (!override->description.empty())
            spec.description = override->description;
        if (override->min)
            spec.hardMin = override->min;
        if (override->max)
            spec.hardMax = override->max;
        if (override->softMin)
            spec.softMin = override->softMin;
        if (override->softMax)
            spec.softMax = override->softMax;
    }
    return spec;
}

// The inner nodes' notes join the compound's own, as if they shared its message list.
void forwardInnerNotes(const EvalContext& context, const Graph& inner) {
    for (const auto& [id, note] : inner.notes)
        context.warn(note);
}

} // namespace

std::string CompoundOp::typeName() const { return "Compound"; }

// Every other method gets the inner graph through here. Unchanged text returns the kept result,
// which is null after a failure, so a bad definition is not parsed again on each call.
std::shared_ptr<CompoundOp::Definition> CompoundOp::definition() const {
    const std::string text = params().getString("definition", "");
    std::lock_guard lock(mutex_);
    if (text == definitionText_)
        return definition_;
    // The text is stored and all results of the old one are cleared before parsing, so a failure
    // leaves no ports or messages of an earlier definition behind.
    definitionText_ = text;
    definition_.reset();
    definitionErrorText_.clear();
    libraryId_.clear();
    fallbackInputs_.clear();
    try {
        definition_ = parseCompoundDefinition(text);
    } catch (const std::exception& error) {
        definitionErrorText_ = error.what();
        const json object = json::parse(text, nullptr, false);
        const auto id = object.is_object() ? object.find("id") : object.end();
        // A library node that cannot be built still keeps its id and declared inputs, so that
        // inputs() and output() have ports to report and evaluate() can hand its input on. Any
        // other failed text leaves just the error.
        if (object.is_object() && object.contains("vlnode") && id != object.end() &&
            id->is_string()) {
            libraryId_ = id->get<std::string>();
            if (!object.contains("graph"))
                definitionErrorText_ = kNotInstalled;
            std::vector<Port> declared = readDefinitionInputs(text);
            if (declared.empty())
                declared.push_back(Port{"strands", PortType::Strands});
            fallbackInputs_ = std::move(declared);
        }
    }
    return definition_;
}

// Reports on the text last parsed, so definition() has to be called first, as evaluate() does.
std::string CompoundOp::definitionError() const {
    std::lock_guard lock(mutex_);
    return definitionErrorText_.empty() ? "no definition" : definitionErrorText_;
}

std::vector<Port> CompoundOp::inputs() const {
    if (const auto d = definition())
        return d->inputs;
    // definition() locks mutex_ itself, so the lock is taken only after it has returned.
    std::lock_guard lock(mutex_);
    return fallbackInputs_;
}

Port CompoundOp::output() const {
    if (const auto d = definition())
        return d->output;
    std::lock_guard lock(mutex_);
    // The type is that of the first fallback input, because a library node that cannot run hands
    // that input on.
    return Port{"out", fallbackInputs_.empty() ? PortType::Strands : fallbackInputs_[0].type};
}

// Writes into the inner nodes, so the caller must hold the definition's mutex. Exposed parameters
// without a value on this node are skipped.
void CompoundOp::applyExposedParams(Definition& definition) const {
    for (const auto& [name, target] : definition.exposed) {
        const auto value = params().values.find(name);
        if (value == params().values.end())
            continue;
        Operator& inner = definition.graph.graph.nodeOperator(definition.graph.nodeId(target.node));
        inner.params().set(target.param, value->second);
    }
}

// In a Compound named "Fur" the inner node "comb" becomes "Fur/comb". An inner Compound passes its
// own full name on, so paths grow with the nesting. The caller must hold the definition's mutex.
void CompoundOp::nameInnerNodes(Definition& definition) const {
    for (auto& [id, node] : definition.graph.graph.nodes)
        node.op->name = this->name.empty() ? node.name : this->name + "/" + node.name;
}

PortValue CompoundOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<Definition> d = definition();
    if (!d) {
        std::string libraryId;
        {
            // The id is copied in a scope of its own because definitionError() takes the same
            // mutex.
            std::lock_guard lock(mutex_);
            libraryId = libraryId_;
        }
        const std::string message = definitionError();
        if (libraryId.empty())
            throw GraphError("Compound: " + message);
        context.warn("Error: library node '" + libraryId +
                     "' cannot run and hands its input on: " + message);
        return inputs.empty() ? PortValue{} : inputs[0];
    }

    // Held to the end of the evaluation: inner parameters, names, cache and heldInputs all belong
    // to the definition and change along the way.
    std::lock_guard lock(d->mutex);
    applyExposedParams(*d);
    nameInnerNodes(*d);
    GraphInputs scope;
    // The scope holds just what is published below; its parent gives it the surrounding graph's
    // inputs.
    scope.parent = context.inputs;
    const std::size_t published = std::min(d->inputs.size(), inputs.size());
    for (std::size_t i = 0; i < published; ++i)
        scope.set(compoundInputName(d->inputs[i].name), inputs[i], inputStamp(inputs[i], 0));
    EvalContext inner = context;
    inner.inputs = &scope;
    inner.keepFullSet = true;

    const std::optional<std::size_t> feedback = feedbackInput(d->inputs, published);
    const long long passes = params().getInt("repeat", 1);
    const std::string iteration = compoundInputName("iteration");
    Graph& graph = d->graph.graph;
    PortValue result;
    // With repeat 3, pass 0 reads the real inputs, and passes 1 and 2 read the previous result in
    // place of the feedback input. The other inputs keep their pass 0 stamps, so inner nodes that
    // depend on neither the feedback nor the iteration can be served from the cache.
    for (long long pass = 0; pass < passes; ++pass) {
        scope.set(iteration, constantField(static_cast<float>(pass)), passStamp(pass));
        if (pass > 0) {
            // Reached from the second pass on, so a single pass works without any strands input.
            if (!feedback)
                throw GraphError("Compound: repeat needs a Strands input to feed back");
            scope.set(compoundInputName(d->inputs[*feedback].name), result,
                      inputStamp(result, pass));
        }
        result = graph.evaluate(d->graph.output, inner);
    }
    // Replaced only now: until here the previous inputs were still alive, so no new input could
    // have taken over an address the cache knows.
    d->heldInputs = inputs;
    forwardInnerNotes(context, graph);
    return result;
}

void CompoundOp::adoptState(const Operator& previous) {
    const auto* before = dynamic_cast<const CompoundOp*>(&previous);
    if (before == nullptr)
        return;
    const std::shared_ptr<Definition> old = before->definition();
    const std::shared_ptr<Definition> mine = definition();
    // Besides missing definitions this stops a shared one, whose mutex would otherwise be locked
    // twice below.
    if (!old || !mine || old == mine)
        return;
    std::lock_guard oldLock(old->mutex);
    std::lock_guard mineLock(mine->mutex);
    mine->graph.graph.adoptCache(old->graph.graph);
    // The adopted cache rests on the addresses of these inputs, so they have to come along with
    // it.
    mine->heldInputs = old->heldInputs;
}

std::vector<ParamSpec> CompoundOp::paramSpecs() const {
    return {
        ParamSpec("definition", std::string("{}"),
                  "The subgraph, its inputs and exposed params (JSON)"),
        ParamSpec("repeat", 1LL,
                  "Passes of the subgraph, each fed the previous pass's output as the first "
                  "strands input (1-64); an inner Input named iteration of type Field gives the "
                  "pass index")
            .range(1, 64)
            .softRange(1, 16)
            .notAnimatable(),
    };
}

std::vector<ParamSpec> CompoundOp::extraParamSpecs() const {
    const std::shared_ptr<Definition> d = definition();
    if (!d)
        return {};
    // An exposed name whose inner node has no such parameter yields no spec. The search stops at
    // the first match, which has been moved from by then.
    std::lock_guard lock(d->mutex);
    std::vector<ParamSpec> specs;
    for (const auto& [name, target] : d->exposed) {
        const Operator& inner = d->graph.graph.nodeOperatorConst(d->graph.nodeId(target.node));
        const auto override = d->overrides.find(name);
        for (ParamSpec& spec : allParamSpecs(inner))
            if (spec.name == target.param) {
                specs.push_back(
                    exposedSpec(std::move(spec), name, inner,
                                override == d->overrides.end() ? nullptr : &override->second));
                break;
            }
    }
    return specs;
}

std::vector<std::string> CompoundOp::graphInputsRead() const {
    const std::shared_ptr<Definition> d = definition();
    return d ? d->readsInputs : std::vector<std::string>{};
}

// Values and names go in first, because an inner operator's hash may depend on them. Without a
// definition the result is 0, whatever the seed. The step runs with the definition's mutex held,
// so it must not call back into methods of this node that lock it.
uint64_t CompoundOp::foldInnerNodes(uint64_t seed, const InnerFold& step) const {
    const std::shared_ptr<Definition> d = definition();
    if (!d)
        return 0;
    std::lock_guard lock(d->mutex);
    applyExposedParams(*d);
    nameInnerNodes(*d);
    uint64_t h = seed;
    for (const auto& [id, node] : d->graph.graph.nodes)
        h = step(h, *node.op);
    return h;
}

uint64_t CompoundOp::stateHash() const {
    return foldInnerNodes(0xca75ef6b57049166, [](uint64_t h, const Operator& inner) {
        return hashCombine(h, inner.stateHash());
    });
}

uint64_t CompoundOp::contextHash(const EvalContext& context) const {
    return foldInnerNodes(0x39ce0ad00d95af77, [&](uint64_t h, const Operator& inner) {
        h = hashCombine(h, inner.contextHash(context));
        // Added next to the inner context hash, so that a change in a map bound to an inner
        // parameter changes the Compound's hash as well.
        return hashCombine(h, inner.params().mapInputsHash(context));
    });
}

// Names are set first, but exposed values are not applied. The visitor runs under the definition's
// mutex and must not call this node's hashes, specs or evaluate(). Without a definition nothing is
// visited and the answer is true.
bool CompoundOp::forEachInnerActive(const std::string& prefix, const UpstreamVisitor& visit) const {
    const std::shared_ptr<Definition> d = definition();
    if (!d)
        return true;
    std::lock_guard lock(d->mutex);
    nameInnerNodes(*d);
    return d->graph.graph.forEachActiveUpstream(d->graph.output, visit, prefix);
}

std::string CompoundOp::role() const { return "utility"; }

// A new node is made without parsing anything; its inner graph is built when definition() is first
// asked for it.
void registerCompoundOperator(OperatorRegistry& registry) {
    registry.add("Compound",
                 OperatorInfo{"utility",
                              "Nodes grouped into one, with the params that matter exposed.",
                              "group subgraph",
                              {},
                              true},
                 [] { return std::make_unique<CompoundOp>(); });
}

} // namespace velloran
