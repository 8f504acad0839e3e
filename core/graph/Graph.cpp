/*
 * Holds the nodes of an operator graph by id, checks and stores the connections between them, and
 * answers questions about the wiring. A connection is stored in its target, as a source id and
 * output index per input slot, with id 0 for an unconnected slot, so the walks here run upstream
 * from reader to source. connectChecked refuses a bad link before it changes a node, using
 * outputType to see through pass-through chains and wouldCreateCycle to keep out loops. Copies and
 * moves keep the ids, so stored links stay valid.
 */
#include "graph/Graph.h"

#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/ValueKind.h"
#include "graph/cacheLimitBytes.h"
#include "graph/detail/joinTexts.h"
#include "graph/paramSpecs.h"

#include <algorithm>
#include <utility>

namespace velloran {

namespace {

// Hops a Curves output follows upstream to find what it carries; bounds long pass-through
// chains.
constexpr int maxCurvesHops = 999;

std::string unknownNode(uint32_t id) { return "unknown node " + std::to_string(id); }

// Tests and marks in one step: the first call for an id returns false, later ones true. The cast
// comes before the + 1 so that the largest uint32_t does not wrap to 0.
bool isVisited(std::vector<bool>& visited, uint32_t id) {
    if (visited.size() <= id)
        visited.resize(static_cast<std::size_t>(id) + 1, false);
    if (visited[id])
        return true;
    visited[id] = true;
    return false;
}

} // namespace

Graph::Graph() : cacheLimit(cacheLimitBytes()) {
    adoptedResults.max_load_factor(1.0f);
    adoptedResults.rehash(8);
}

Graph::Graph(Graph&& other) noexcept { *this = std::move(other); }

Graph& Graph::operator=(Graph&& other) noexcept {
    if (this == &other)
        return *this;
    // std::exchange leaves definite empty values behind, where a plain container move promises
    // only some valid state. The source ends as an empty graph whose ids start at 1 again.
    nodes = std::exchange(other.nodes, {});
    nextId = std::exchange(other.nextId, 1);
    nodeEvaluations = std::exchange(other.nodeEvaluations, 0);
    incrementalEvaluations = std::exchange(other.incrementalEvaluations, 0);
    runMs = std::exchange(other.runMs, {});
    costMs = std::exchange(other.costMs, {});
    runKinds = std::exchange(other.runKinds, {});
    notes = std::exchange(other.notes, {});
    adoptedResults = std::exchange(other.adoptedResults, {});
    caching = other.caching;
    cacheLimit = other.cacheLimit;
    epoch = std::exchange(other.epoch, 0);
    evictions = std::exchange(other.evictions, 0);
    return *this;
}

Graph::~Graph() = default;

// Gives each node a new operator of the same type name and writes the source's parameters and
// state into it, so the two graphs share no operator.
Graph Graph::copy() const {
    Graph out;
    for (const auto& [id, source] : nodes) {
        std::unique_ptr<Operator> op =
            OperatorRegistry::instance().createUnprepared(source.op->typeName());
        ParamSet& params = op->params();
        params.values = source.op->params().values;
        params.defaults = source.op->params().defaults;
        params.limits = source.op->params().limits;
        params.clearBindings();
        // A version below 1 is no pin, and the copy is then pinned to the latest one:
        // pinnedVersion 0 with latestVersion 3 gives 3, while a source pinned to 2 gives 2.
        op->pinnedVersion =
            source.op->pinnedVersion >= 1 ? source.op->pinnedVersion : source.op->latestVersion();
        op->name = source.op->name;
        op->adoptState(*source.op);

        GraphNode node;
        node.op = std::move(op);
        node.sources = source.sources;
        node.sourceOutputs = source.sourceOutputs;
        node.feedsOthers = source.feedsOthers;
        node.exposedParams = source.exposedParams;
        node.paramControls = source.paramControls;
        node.controlOverrides = source.controlOverrides;
        node.inputOverrides = source.inputOverrides;
        node.timeVarying = source.timeVarying;
        node.bypass = source.bypass;
        node.evaluation = source.evaluation;
        node.name = source.name;
        node.cachedKey = source.cachedKey;
        node.hasResult = source.hasResult;
        node.cachedOutputs = source.cachedOutputs;
        node.resultStamp = source.resultStamp;
        node.ownKey = source.ownKey;
        node.inputStamps = source.inputStamps;
        node.changes = source.changes;
        node.previousStamp = source.previousStamp;
        node.passedThrough = source.passedThrough;
        node.lastUsedEpoch = source.lastUsedEpoch;
        node.previewOutputs = source.previewOutputs;
        node.previewSources = source.previewSources;
        node.previewIndex = source.previewIndex;
        node.previewStamp = source.previewStamp;
        node.previewPrevStamp = source.previewPrevStamp;
        node.previewHash = source.previewHash;
        node.previewPrevHash = source.previewPrevHash;
        out.nodes.emplace_hint(out.nodes.end(), id, std::move(node));
    }
    // Continuing the source's count keeps new ids clear of the copied ones: with nodes 1, 2 and 7
    // and nextId 8, the next node added to the copy is 8.
    out.nextId = nextId;
    out.runMs = runMs;
    out.costMs = costMs;
    out.runKinds = runKinds;
    out.notes = notes;
    out.adoptedResults = adoptedResults;
    out.caching = caching;
    out.cacheLimit = cacheLimit;
    return out;
}

uint32_t Graph::addNode(std::unique_ptr<Operator> op) {
    if (!op)
        throw GraphError("addNode: null operator");
    applyParamSpecs(*op);
    return insertNode(std::move(op));
}

uint32_t Graph::addNode(const std::string& type) {
    return insertNode(OperatorRegistry::instance().create(type));
}

// Ids only grow, so the new node belongs at the end, which the hint says. The input count must be
// read before op is moved into the node.
uint32_t Graph::insertNode(std::unique_ptr<Operator> op) {
    const uint32_t id = nextId++;
    GraphNode node;
    node.resizeInputs(op->inputs().size());
    node.op = std::move(op);
    nodes.emplace_hint(nodes.end(), id, std::move(node));
    return id;
}

void Graph::connect(uint32_t source, uint32_t target, std::size_t slot, std::size_t output) {
    connectChecked(source, target, slot, output, nullptr);
}

void Graph::connect(uint32_t source, uint32_t target, std::size_t slot, std::size_t output,
                    ConnectionRun& run) {
    connectChecked(source, target, slot, output, &run);
}

// Each check throws before the target is touched, so a refused connection leaves the wiring as it
// was. An accepted one replaces whatever source the slot had.
void Graph::connectChecked(uint32_t source, uint32_t target, std::size_t slot, std::size_t output,
                           ConnectionRun* run) {
    const Operator& sourceOp = nodeOperatorConst(source);
    GraphNode& targetNode = node(target);
    const std::vector<Port> ports = nodeInputs(target);
    if (slot >= ports.size())
        throw GraphError(targetNode.op->typeName() + " has no input slot " + std::to_string(slot));
    const std::vector<Port> outs = sourceOp.outputs();
    if (output >= outs.size())
        throw GraphError(sourceOp.typeName() + " has no output " + std::to_string(output));

    // The effective type, not the declared one: a Curves output that passes on Strands is checked
    // as Strands. With a run, answers from earlier connections are reused.
    const PortType from = run ? outputType(source, output, *run) : outputType(source, output);
    const Port& port = ports[slot];
    if (from == PortType::Field && port.type == PortType::Value)
        throw GraphError("type mismatch: Field -> Value: '" + port.name +
                         "' takes one value for the whole node, and a field gives one per strand "
                         "(drive it with a Value node, or an Expression set to give a value)");
    if (!portTypesCompatible(from, port.type))
        throw GraphError("type mismatch: " + portTypeName(from) + " -> " + portTypeName(port.type));
    if (from == PortType::Value) {
        const ValueKind kind = outs[output].valueKind;
        // A Field port takes a Value only as a number, whatever kind the port itself declares.
        const ValueKind taken = port.type == PortType::Field ? ValueKind::number : port.valueKind;
        if (!valueKindsCompatible(kind, taken))
            throw GraphError("type mismatch: a " + valueKindName(kind) + " Value cannot feed '" +
                             port.name + "', which takes " +
                             (port.type == PortType::Field ? std::string("a field or a number")
                                                           : valueKindName(port.valueKind)));
    }
    // Reading a file connects mostly into nodes that feed nothing yet: those skip the walk.
    if ((targetNode.feedsOthers || source == target) && wouldCreateCycle(source, target))
        throw GraphError("connection would create a cycle");

    // insertNode makes slots for the operator's own inputs only; without growing here, a link to
    // an exposed parameter would be written past the end.
    if (targetNode.sources.size() < ports.size())
        targetNode.resizeInputs(ports.size());
    targetNode.sources[slot] = source;
    targetNode.sourceOutputs[slot] = output;
    // A node without this flag is taken to have no readers, and connections into it skip the cycle
    // search, so it must be set for each source.
    node(source).feedsOthers = true;
    if (run)
        run->connected(target);
}

// A new link into a node already walked may change what that node and its readers carry. Raising
// the generation makes all marks stale at once without clearing the table; a target not walked in
// this generation leaves them in use.
void Graph::ConnectionRun::connected(uint32_t target) {
    if (target < marks_.size() && marks_[target].walked == generation_)
        ++generation_;
}

// Searches upstream from the source: the new link closes a loop exactly when the source already
// depends on the target. With 1 feeding 2 and 2 feeding 3, linking 3 into 1 walks 3, 2, 1 and
// returns true.
bool Graph::wouldCreateCycle(uint32_t source, uint32_t target) const {
    std::vector<uint32_t> stack{source};
    std::vector<bool> visited;
    while (!stack.empty()) {
        const uint32_t id = stack.back();
        stack.pop_back();
        if (id == target)
            return true;
        if (isVisited(visited, id))
            continue;
        const auto it = nodes.find(id);
        if (it == nodes.end())
            continue;
        for (const uint32_t upstream : it->second.sources)
            if (upstream != 0)
                stack.push_back(upstream);
    }
    return false;
}

void Graph::setBypass(uint32_t id, bool bypass) { node(id).bypass = bypass; }

void Graph::setEvaluationMode(uint32_t id, EvaluationMode mode) { node(id).evaluation = mode; }

void Graph::setNodeName(uint32_t id, const std::string& name) {
    GraphNode& n = node(id);
    n.op->name = name;
    n.name = name;
}

GraphNode& Graph::node(uint32_t id) {
    const auto it = nodes.find(id);
    if (it == nodes.end())
        throw GraphError(unknownNode(id));
    return it->second;
}

const GraphNode& Graph::nodeConst(uint32_t id) const {
    const auto it = nodes.find(id);
    if (it == nodes.end())
        throw GraphError(unknownNode(id));
    return it->second;
}

Operator& Graph::nodeOperator(uint32_t id) { return *node(id).op; }

const Operator& Graph::nodeOperatorConst(uint32_t id) const { return *nodeConst(id).op; }

std::vector<uint32_t> Graph::nodeIds() const {
    std::vector<uint32_t> ids;
    ids.reserve(nodes.size());
    for (const auto& entry : nodes)
        ids.push_back(entry.first);
    return ids;
}

// The operator's own inputs come first and the exposed parameters follow in list order, so slot
// numbers depend on that order. With two own inputs and two exposed parameters, the second
// parameter is slot 3. A parameter without a spec stays a Field port.
std::vector<Port> Graph::nodeInputs(uint32_t id) const {
    const GraphNode& n = nodeConst(id);
    std::vector<Port> ports = n.op->inputs();
    if (n.exposedParams.empty())
        return ports;
    const std::vector<ParamSpec> specs = allParamSpecs(*n.op);
    for (const std::string& param : n.exposedParams) {
        Port port{param, PortType::Field, true, ValueKind::any};
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const ParamSpec& s) { return s.name == param; });
        if (spec != specs.end())
            spec->inputPort(port);
        ports.push_back(std::move(port));
    }
    return ports;
}

std::vector<Port> Graph::nodeOutputs(uint32_t id) const { return nodeOperatorConst(id).outputs(); }

// Returns false for a slot that is out of range or unconnected, and then leaves both results
// unwritten. Either pointer may be null.
bool Graph::inputSource(uint32_t id, std::size_t slot, uint32_t* source, uint64_t* output) const {
    const GraphNode& n = nodeConst(id);
    if (slot >= n.sources.size() || n.sources[slot] == 0)
        return false;
    if (source != nullptr)
        *source = n.sources[slot];
    if (output != nullptr)
        *output = n.sourceOutputs[slot];
    return true;
}

std::size_t Graph::inputIndexOf(uint32_t id, const std::string& name) const {
    const std::vector<Port> ports = nodeInputs(id);
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].name == name)
            return i;
    throw GraphError(nodeOperatorConst(id).typeName() + " has no input '" + name + "'");
}

std::size_t Graph::outputIndexOf(uint32_t id, const std::string& name) const {
    const Operator& op = nodeOperatorConst(id);
    const std::vector<Port> outs = op.outputs();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < outs.size(); ++i) {
        if (outs[i].name == name)
            return i;
        names.push_back(outs[i].name);
    }
    throw GraphError(op.typeName() + " has no output '" + name + "' (" +
                     detail::joinTexts(names, ", ") + ")");
}

// Follows a Curves output through the first Curves input of each node until an output of another
// type turns up. An unconnected input, a missing node or the hop limit gives Curves. Only the
// caller's output index can throw; a stored index out of range further up also gives Curves.
PortType Graph::outputType(uint32_t id, std::size_t output) const {
    const GraphNode* n = &nodeConst(id);
    std::vector<Port> outs = n->op->outputs();
    if (output >= outs.size())
        throw GraphError(n->op->typeName() + " has no output " + std::to_string(output));
    for (int hops = 0;; ++hops) {
        if (output >= outs.size())
            return PortType::Curves;
        if (outs[output].type != PortType::Curves)
            return outs[output].type;
        const std::vector<Port> ins = n->op->inputs();
        std::size_t slot = 0;
        while (slot < ins.size() && slot < n->sources.size() && ins[slot].type != PortType::Curves)
            ++slot;
        if (slot >= ins.size() || slot >= n->sources.size() || n->sources[slot] == 0 ||
            hops == maxCurvesHops)
            return PortType::Curves;
        output = n->sourceOutputs[slot];
        const auto upstream = nodes.find(n->sources[slot]);
        if (upstream == nodes.end())
            return PortType::Curves;
        n = &upstream->second;
        outs = n->op->outputs();
    }
}

// outputType's walk, with what the run knows: the walk from each output it passes ends where the
// walk it joins ends, so every output 0 on the way is recorded with its own distance to that
// end. The hop limit applies to the whole walk from `id`, as outputType's.
PortType Graph::outputType(uint32_t id, std::size_t output, ConnectionRun& run) const {
    const GraphNode* n = &nodeConst(id);
    std::vector<Port> outs = n->op->outputs();
    if (output >= outs.size())
        throw GraphError(n->op->typeName() + " has no output " + std::to_string(output));
    if (outs[output].type != PortType::Curves)
        return outs[output].type;
    std::vector<ConnectionRun::Mark>& marks = run.marks_;
    if (marks.size() < nextId)
        marks.resize(nextId);
    std::vector<std::pair<uint32_t, std::size_t>>& path = run.path_;
    path.clear();
    uint32_t at = id;
    PortType type = PortType::Curves;
    std::size_t end = 0;
    for (std::size_t hops = 0;; ++hops) {
        // Marks answer for output 0 only. Joining one adds its depth to the hops made so far:
        // meeting a node of depth 2 at hop 1 gives end 3, as a full walk would count.
        if (output == 0 && at < marks.size() && marks[at].known == run.generation_) {
            type = marks[at].type;
            end = hops + marks[at].depth;
            break;
        }
        path.emplace_back(at, output);
        end = hops;
        if (output >= outs.size())
            break;
        if (outs[output].type != PortType::Curves) {
            type = outs[output].type;
            break;
        }
        const std::vector<Port> ins = n->op->inputs();
        std::size_t slot = 0;
        while (slot < ins.size() && slot < n->sources.size() && ins[slot].type != PortType::Curves)
            ++slot;
        if (slot >= ins.size() || slot >= n->sources.size() || n->sources[slot] == 0)
            break;
        // Past the limit the answer is Curves whatever lies further up: nothing is recorded.
        if (hops == static_cast<std::size_t>(maxCurvesHops))
            return PortType::Curves;
        const auto upstream = nodes.find(n->sources[slot]);
        if (upstream == nodes.end())
            break;
        output = n->sourceOutputs[slot];
        at = upstream->first;
        n = &upstream->second;
        outs = n->op->outputs();
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto [node, slotOutput] = path[i];
        if (marks.size() <= node)
            marks.resize(static_cast<std::size_t>(node) + 1);
        ConnectionRun::Mark& mark = marks[node];
        // Set for nodes entered by any output, so that a later link into one of them makes the run
        // drop its answers.
        mark.walked = run.generation_;
        if (slotOutput == 0) {
            mark.known = run.generation_;
            mark.type = type;
            // On a path of three nodes with end 2, the depths are 2, 1 and 0.
            mark.depth = static_cast<uint32_t>(end - i);
        }
    }
    // A joined walk can pass the limit though neither part did: 600 hops plus a depth of 500 make
    // 1100, which gives Curves. The marks keep the type found, since a start nearer the end may be
    // within the limit.
    return end <= static_cast<std::size_t>(maxCurvesHops) ? type : PortType::Curves;
}

const std::vector<std::string>& Graph::paramInputs(uint32_t id) const {
    return nodeConst(id).exposedParams;
}

const std::map<std::string, std::vector<std::string>>& Graph::paramControls(uint32_t id) const {
    return nodeConst(id).paramControls;
}

std::vector<std::string> Graph::controlInputNames() const {
    std::vector<std::string> names;
    for (const auto& entry : nodes)
        for (const auto& keyed : entry.second.paramControls)
            for (const std::string& control : keyed.second)
                names.push_back("control:" + control);
    // One control may drive several parameters, and std::unique removes only neighbouring equals,
    // so the names are sorted first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Visits depth first, each node before what feeds it. One visited table serves the whole walk, so
// a node reached by two branches is reported once. Returns false as soon as the visitor stops the
// walk.
bool Graph::forEachActiveUpstream(uint32_t id, const UpstreamVisitor& visit,
                                  const std::string& prefix) const {
    std::vector<bool> visited;
    return visitActiveUpstream(id, visit, prefix, visited);
}

bool Graph::visitActiveUpstream(uint32_t id, const UpstreamVisitor& visit,
                                const std::string& prefix, std::vector<bool>& visited) const {
    if (id == 0)
        return true;
    const auto it = nodes.find(id);
    if (it == nodes.end() || isVisited(visited, id))
        return true;
    const GraphNode& n = it->second;
    const std::vector<Port> ins = n.op->inputs();
    // A bypassed node is skipped only when its first input is connected and has the type of its
    // output. Neither it nor its inner operators are then reported, and only that first source is
    // followed.
    const bool passesThrough = n.bypass && !ins.empty() && n.op->output().type == ins[0].type &&
                               !n.sources.empty() && n.sources[0] != 0;
    if (passesThrough)
        return visitActiveUpstream(n.sources[0], visit, prefix, visited);

    const std::string path = prefix + n.name;
    if (!visit(path, *n.op))
        return false;
    // Inner operators get the node's path as prefix: prefix "A/" and name "B" give the path "A/B"
    // and the inner prefix "A/B/".
    if (!n.op->forEachInnerActive(path.empty() ? prefix : path + "/", visit))
        return false;
    // Covers the operator's own inputs, so sources of exposed parameters are not followed.
    for (std::size_t i = 0; i < ins.size() && i < n.sources.size(); ++i) {
        const bool followed = ins[i].type == PortType::Strands || ins[i].type == PortType::Curves;
        if (followed && n.op->inputActive(i) &&
            !visitActiveUpstream(n.sources[i], visit, prefix, visited))
            return false;
    }
    return true;
}

} // namespace velloran
