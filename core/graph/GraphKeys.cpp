#include "graph/Graph.h"

#include "graph/GraphInputs.h"
#include "graph/PortValue.h"
#include "strands/hash.h"

namespace velloran {

namespace {

// Constants of the key; they only have to be used consistently.
constexpr uint64_t bypassSalt = 0xB1FA55;
constexpr uint32_t versionSalt = 0x7E5000;
constexpr uint64_t outputSalt = 199;
constexpr uint64_t slotSalt = 0x5107;

bool passesInputThrough(const GraphNode& node, bool skipped) {
    if (!skipped)
        return false;
    const std::vector<Port> ins = node.op->inputs();
    return !ins.empty() && node.op->output().type == ins[0].type && !node.sources.empty() &&
           node.sources[0] != 0;
}

enum class FirstInput { holdsValue, empty, unknown };

// What the node's first input holds, known without evaluating when its source holds a result
// (its own or one waiting to be adopted) under the source's current key: equal keys give equal
// outputs.
FirstInput firstInputOf(const Graph& graph, const GraphNode& node, uint64_t sourceKey) {
    const GraphNode& source = graph.nodeConst(node.sources[0]);
    const std::vector<PortValue>* outputs = nullptr;
    if (source.hasResult && source.cachedKey == sourceKey)
        outputs = &source.cachedOutputs;
    else if (const auto adopted = graph.adoptedResults.find(sourceKey);
             adopted != graph.adoptedResults.end())
        outputs = &adopted->second.cachedOutputs;
    if (outputs == nullptr)
        return FirstInput::unknown;
    const uint64_t output = node.sourceOutputs[0];
    return output < outputs->size() && !samePortValue((*outputs)[output], PortValue{})
               ? FirstInput::holdsValue
               : FirstInput::empty;
}

} // namespace

EvalContext nodeContext(uint32_t id, const EvalContext& context, const EvaluationPass& pass) {
    EvalContext own = context;
    if (!pass.resolutions.empty()) {
        const auto it = pass.resolutions.find(id);
        own.segments = it == pass.resolutions.end() ? 0 : it->second.segments;
    }
    return own;
}

uint64_t Graph::cacheKey(uint32_t id, const EvalContext& context, EvaluationPass& pass) const {
    if (const auto memo = pass.keys.find(id); memo != pass.keys.end())
        return memo->second;
    const GraphNode& n = nodeConst(id);
    const Operator& op = *n.op;
    if (!pass.contextHash)
        pass.contextHash = context.hash();
    uint64_t h = hashString(*pass.contextHash, op.typeName());
    const bool skipped = n.nodeSkipped(context.viewport);
    h = hashCombine(h, skipped ? bypassSalt : uint64_t{0});

    // A bypassed node's parameters, version and state do not enter: it keys as what it passes
    // on. Fed nothing it runs with its parameters, and is keyed like an active node.
    if (passesInputThrough(n, skipped)) {
        const uint32_t source = n.sources[0];
        const uint64_t sourceKey = cacheKey(source, context, pass);
        const FirstInput first = firstInputOf(*this, n, sourceKey);
        if (first != FirstInput::empty) {
            if (first == FirstInput::unknown || pass.guessedKeys.count(source) != 0)
                pass.guessedKeys.insert(id);
            pass.ownKeys[id] = hashCombine(h, n.sourceOutputs[0] + outputSalt);
            h = hashCombine(h, sourceKey);
            if (n.sourceOutputs[0] != 0)
                h = hashCombine(h, n.sourceOutputs[0] + outputSalt);
            pass.keys[id] = h;
            return h;
        }
    }

    h = hashCombine(h, op.params().hash());
    const int version = op.version();
    if (version != op.latestVersion())
        h = hashCombine(h, uint64_t{static_cast<uint32_t>(version) + versionSalt});
    h = hashCombine(h, op.stateHash());
    h = hashCombine(h, op.contextHash(nodeContext(id, context, pass)));
    h = hashCombine(h, op.params().mapInputsHash(context));
    for (const std::string& name : op.graphInputsRead()) {
        const GraphInputs::Entry* entry = context.inputs ? context.inputs->find(name) : nullptr;
        h = hashString(h, name);
        h = hashCombine(h, entry ? op.graphInputHash(name, *entry) : uint64_t{0});
    }

    // The same sources fed to other exposed parameters, or in another order, bind otherwise.
    for (const std::string& name : n.exposedParams)
        h = hashString(h, name);

    uint64_t own = hashCombine(h, uint64_t{n.sources.size()});
    for (std::size_t i = 0; i < n.sources.size(); ++i)
        own = hashCombine(own, n.sources[i] != 0 ? n.sourceOutputs[i] + slotSalt : uint64_t{0});
    pass.ownKeys[id] = own;

    for (std::size_t i = 0; i < n.sources.size(); ++i) {
        h = hashCombine(h, n.sources[i] != 0 ? cacheKey(n.sources[i], context, pass) : uint64_t{0});
        if (n.sources[i] != 0 && n.sourceOutputs[i] != 0)
            h = hashCombine(h, n.sourceOutputs[i] + outputSalt);
        if (n.sources[i] != 0 && pass.guessedKeys.count(n.sources[i]) != 0)
            pass.guessedKeys.insert(id);
    }
    pass.keys[id] = h;
    return h;
}

} // namespace velloran
