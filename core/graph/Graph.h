#pragma once

#include "graph/EvalContext.h"
#include "graph/EvaluationMode.h"
#include "graph/EvaluationPass.h"
#include "graph/GraphNode.h"
#include "graph/Operator.h"
#include "graph/ParamSet.h"
#include "graph/Port.h"
#include "graph/PortValue.h"
#include "graph/StrandChanges.h"
#include "graph/StrandResolution.h"
#include "strands/detail/SpareCounts.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {

class StrandSet;

// The node graph of one groom: nodes holding one operator each, ids from 1 never reused, typed
// cycle-free connections from an output of one node to an input slot of another, and the pull
// evaluator with its result cache. Built once (nodes, then connections), then evaluated many
// times by one thread at a time; nothing is locked. Every rejection is a GraphError that leaves
// the graph unchanged; a lookup of an id naming no node fails with "unknown node <id>".
class Graph {
public:
    using Resolution = StrandResolution;

    // An empty graph: next id 1, caching on, the limit from cacheLimitBytes.
    Graph();
    // Takes over everything, counters and tables included; `other` is left without nodes and
    // with empty tables.
    Graph(Graph&& other) noexcept;
    Graph& operator=(Graph&& other) noexcept;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    ~Graph();

    // A graph of its own for detached work: new operators of the same types from the registry
    // (each with an explicit pinned version and the source operator's state), the same ids,
    // slots, drives, flags and stored results (values shared); counters and epoch at 0.
    // Throws GraphError when a type is not registered.
    Graph copy() const;

    // --- Building ---

    // Adds the operator as a new node, completing its parameters from its specifications;
    // returns the id. Throws "addNode: null operator".
    uint32_t addNode(std::unique_ptr<Operator> op);
    // Adds a new operator of the registered type. Throws the registry's "unknown operator type".
    uint32_t addNode(const std::string& type);
    // Connects output `output` of `source` to input `slot` of `target`, replacing what the slot
    // held, after checking ids, slot, output, port types, value kinds and cycles.
    void connect(uint32_t source, uint32_t target, std::size_t slot, std::size_t output = 0);

    // What connections made one after another learn of where Curves outputs lead (outputType's
    // walk upstream), so that a chain of Curves nodes read from a file is walked once, not again
    // from every node of it. Valid while nothing but connect with the run changes the graph:
    // made after the nodes, before the first connection, and dropped after the last. It takes
    // memory only once a walk goes upstream.
    class ConnectionRun {
    private:
        friend class Graph;
        // Per node id: the generation in which a recorded walk passed the node, and the one of
        // what is known of its output 0: the walk from there ends `depth` hops upstream, at an
        // output of `type` (Curves where the chain ends unfed), the hop limit aside.
        struct Mark {
            uint32_t walked = 0;
            uint32_t known = 0;
            PortType type = PortType::Curves;
            uint32_t depth = 0;
        };
        // A connection into a node some recorded walk passed makes every record stale.
        void connected(uint32_t target);

        std::vector<Mark> marks_;
        uint32_t generation_ = 1;
        // The walk's nodes and outputs, reused.
        std::vector<std::pair<uint32_t, std::size_t>> path_;
    };
    // connect, the Curves walk answered from and recorded in the run; the same checks and
    // messages.
    void connect(uint32_t source, uint32_t target, std::size_t slot, std::size_t output,
                 ConnectionRun& run);
    void setBypass(uint32_t id, bool bypass);
    void setEvaluationMode(uint32_t id, EvaluationMode mode);
    // Sets the node's name and its operator's.
    void setNodeName(uint32_t id, const std::string& name);
    // Keys parameters by named controls (one, or three for a vector) after checking every
    // entry; controls no longer keyed give back the user's values.
    void setKeyedParams(uint32_t id, std::map<std::string, std::vector<std::string>> keys);
    // Exposes parameters as extra input ports after checking every name; every connection of
    // the former exposed slots is dropped.
    void setParamInputs(uint32_t id, std::vector<std::string> names);

    // --- Lookups ---

    GraphNode& node(uint32_t id);
    const GraphNode& nodeConst(uint32_t id) const;
    Operator& nodeOperator(uint32_t id);
    const Operator& nodeOperatorConst(uint32_t id) const;
    // Every id, ascending.
    std::vector<uint32_t> nodeIds() const;
    // The operator's inputs, then one port per exposed parameter (the port its specification
    // offers, else an optional Field port of any kind).
    std::vector<Port> nodeInputs(uint32_t id) const;
    std::vector<Port> nodeOutputs(uint32_t id) const;
    // True, with the source id and output index written where given, when the slot exists and
    // is connected; false otherwise, writing nothing.
    bool inputSource(uint32_t id, std::size_t slot, uint32_t* source = nullptr,
                     uint64_t* output = nullptr) const;
    // The first input (of nodeInputs) or output port of that name. Throws GraphError.
    std::size_t inputIndexOf(uint32_t id, const std::string& name) const;
    std::size_t outputIndexOf(uint32_t id, const std::string& name) const;
    // The declared type of the output, except that a Curves output takes the type of what
    // feeds the node's first Curves input, up to 999 hops upstream. Throws GraphError for an
    // output past the node's outputs.
    PortType outputType(uint32_t id, std::size_t output) const;
    // Whether the parameter is exposed, its slot connected and its port a Value port: the
    // controls then leave it to the fed value. Operator inputs of that name do not count.
    bool hasInput(uint32_t id, const std::string& param) const;
    // Whether exposed parameter `index` of the node offers a Value port.
    static bool exposedIsValue(const GraphNode& node, std::size_t index);
    const std::vector<std::string>& paramInputs(uint32_t id) const;
    const std::map<std::string, std::vector<std::string>>& paramControls(uint32_t id) const;
    // "control:" + every control name of every node, sorted, without duplicates.
    std::vector<std::string> controlInputNames() const;
    // Calls visit(prefix + name, operator) for every active node upstream of `id` (itself
    // included), following Strands and Curves inputs the operator calls active, passing over
    // bypassed pass-through nodes and descending into nodes that hold graphs. False when a
    // callback stopped the walk; true from 0 or an unknown id.
    bool forEachActiveUpstream(uint32_t id, const UpstreamVisitor& visit,
                               const std::string& prefix = {}) const;

    // --- Controls and exposed parameters ---

    // Writes every keyed parameter from the context's "control:" inputs; a missing control
    // gives back the user's value. Raises nothing.
    void applyControls(const EvalContext& context);
    // Writes the values fed through exposed Value ports into the parameters of `id` and of
    // every node upstream of it, evaluating the feeding nodes in the pass. `visited` holds a
    // flag per id (grown as needed). Throws GraphError naming the node and parameter.
    void resolveParamInputs(uint32_t id, const EvalContext& context, EvaluationPass& pass,
                            TransientResults* transient, std::vector<bool>& visited);
    // The node's parameters as a description stores them: the user's values where a drive's
    // last write still stands, no bindings.
    ParamSet paramsToSave(uint32_t id) const;

    // --- Strand resolutions ---

    // Per node, the most segments an active Resample downstream asks for (else the default
    // set by a Resample fed nothing), for the viewport (true) or a render.
    std::map<uint32_t, Resolution> strandResolutions(bool viewport) const;
    // The node's entry of strandResolutions; a zero resolution when it has none.
    Resolution resolution(uint32_t id, bool viewport) const;
    // What sets a Scatter's resolution, or which Scatters a Resample sets; empty for other
    // nodes and skipped ones.
    std::string resolutionNote(uint32_t id, bool viewport) const;

    // --- Keys ---

    // The content key of the node in this context, memoised in the pass with its own key.
    uint64_t cacheKey(uint32_t id, const EvalContext& context, EvaluationPass& pass) const;

    // --- Evaluation ---

    // All outputs of the node, pulled through the graph, after the preview step. Throws
    // GraphError; completed nodes keep their new results.
    std::vector<PortValue> evaluateOutputs(uint32_t id, const EvalContext& context);
    // Output 0 of evaluateOutputs, or the empty value.
    PortValue evaluate(uint32_t id, const EvalContext& context);
    // Output `index`; throws "<type> has no output <index>" without evaluating when the node
    // has no such port.
    PortValue evaluateOutput(uint32_t id, std::size_t index, const EvalContext& context);
    // evaluate's strands, or null.
    std::shared_ptr<const StrandSet> evaluateStrands(uint32_t id, const EvalContext& context);
    // One node in a pass: its held or adopted result when the key matches, else its inputs
    // pulled and its operator run (incrementally when it can). `transient` is null with
    // caching on.
    std::vector<PortValue> evaluateNode(uint32_t id, const EvalContext& context,
                                        EvaluationPass& pass, TransientResults* transient);

    // --- Changes and preview ---

    // What changed in the source feeding `slot` of `node` since the node's held result was
    // computed; noStrandChanges when it is the same result, null when unknown.
    static std::shared_ptr<const StrandChanges>
    inputChanges(const GraphNode& node, std::size_t slot, const GraphNode& source);
    // The outputs as returned to the caller: strand sets carrying preview-only strands are
    // replaced by their subsets; with `remember`, the subset is kept on the node and reused
    // while the outputs are the same objects.
    std::vector<PortValue> applyPreview(uint32_t id, const std::vector<PortValue>& outputs,
                                        bool remember);
    // What changed in the node's first output since the caller's stamp, in the index space of
    // the preview subset unless `fullSet`; null when unknown.
    std::shared_ptr<const StrandChanges> lastStrandChanges(uint32_t id, uint64_t sinceStamp,
                                                           bool fullSet) const;

    // --- Verification ---

    // Empty when an incremental output agrees with a full evaluation's and with the changes it
    // reported against the previous output; otherwise the reason.
    static std::string verifyIncremental(const PortValue& incremental, const PortValue& full,
                                         const PortValue& previous, const StrandChanges& changes);

    // --- Result cache ---

    // Switching off also drops every stored result.
    void setCaching(bool on);
    // Drops every node's stored result; the adopted table stays.
    void clearCache();
    // Bytes of strand arrays held by the stored results, each array counted once.
    uint64_t cacheBytes() const;
    // The sizes of the large points and widths arrays of the stored results, one entry per
    // array: a pass on a copy of this graph copies each array its node writes again.
    detail::SpareCounts largeArrayCounts() const;
    // Drops stored results, least recently used first, then cheapest per byte, then by id,
    // until they fit the limit; never the requested node's.
    void trimCache(uint32_t requested);
    // Takes over the other graph's results for the next pass, and at once for nodes of the
    // same name and type (which also take over operator state). `other` is unchanged.
    void adoptCache(const Graph& other);
    // Copies of stored outputs; empty for an unknown id, no result or an index out of range.
    PortValue cachedOutputAt(uint32_t id, std::size_t index) const;
    PortValue cachedOutput(uint32_t id) const;
    // The stored output as the last evaluation returned it (its preview subset while that is
    // current), else the stored output.
    PortValue cachedOutputAsReturned(uint32_t id, std::size_t index) const;
    // The per-strand channel names of the stored first output, without "_preview"; false (the
    // list untouched) when it holds no strands.
    bool cachedChannelNames(uint32_t id, std::vector<std::string>& names) const;
    // The stored result's stamp, 0 without one. Throws for an unknown id.
    uint64_t lastResultInfo(uint32_t id) const;

    // --- Members ---

    std::map<uint32_t, GraphNode> nodes;
    uint32_t nextId = 1;
    // Node runs and incremental node runs.
    uint64_t nodeEvaluations = 0;
    uint64_t incrementalEvaluations = 0;
    // Milliseconds of each node's last run; trimming reads costMs.
    std::map<uint32_t, double> runMs;
    std::map<uint32_t, double> costMs;
    // How each node last ran: "bypass", "incremental <n>", "full <n>", "full".
    std::map<uint32_t, std::string> runKinds;
    // Each node's last status note.
    std::map<uint32_t, std::string> notes;
    // Results taken over from another graph, by content key, for one pass.
    std::unordered_map<uint64_t, CacheEntry> adoptedResults;
    bool caching = true;
    // Byte limit of the stored results; 0 never trims.
    uint64_t cacheLimit = 0;
    // Evaluation passes made with caching on.
    uint64_t epoch = 0;
    // Stored results dropped by trimming.
    uint64_t evictions = 0;

private:
    uint32_t insertNode(std::unique_ptr<Operator> op);
    void connectChecked(uint32_t source, uint32_t target, std::size_t slot, std::size_t output,
                        ConnectionRun* run);
    // outputType, its walk answered from and recorded in the run.
    PortType outputType(uint32_t id, std::size_t output, ConnectionRun& run) const;
    bool wouldCreateCycle(uint32_t source, uint32_t target) const;
    bool visitActiveUpstream(uint32_t id, const UpstreamVisitor& visit, const std::string& prefix,
                             std::vector<bool>& visited) const;
    void adoptPendingResults(const EvalContext& context, EvaluationPass& pass);
    void countReaders(uint32_t id, TransientResults& transient) const;
};

// The context given to node `id`: the caller's, with the pass's strand resolution for the node
// (0 when the table has none) when the pass has a resolution table.
EvalContext nodeContext(uint32_t id, const EvalContext& context, const EvaluationPass& pass);

} // namespace velloran
