/*
 * Works out how many segments the strands at each node get, from the Resample nodes that come
 * after it, and explains the outcome in words. ResolutionSolver first collects every node's
 * consumers and the request of each active Resample, then gives each node the largest request
 * found downstream. Nodes without one take the default, which is the largest request among active
 * Resamples fed nothing. Each call to strandResolutions solves the whole graph anew, and
 * resolutionNote builds its text from that result.
 */
#include "graph/Graph.h"

#include "graph/GraphError.h"

#include <algorithm>
#include <optional>

namespace velloran {

namespace {

constexpr int32_t maxSegments = 256;
// What a Scatter grows with when nothing sets its resolution.
constexpr int32_t scatterDefaultSegments = 8;

std::string segmentsText(int32_t n) {
    return std::to_string(n) + " segments (" + std::to_string(n + 1) + " points)";
}

std::string labelOf(const Graph& graph, uint32_t id) {
    const std::string& name = graph.nodeConst(id).name;
    return name.empty() ? "'#" + std::to_string(id) + "'" : "'" + name + "'";
}

std::string joinedLabels(const Graph& graph, const std::vector<uint32_t>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i)
        out += (i > 0 ? ", " : "") + labelOf(graph, ids[i]);
    return out;
}

bool fedNothing(const GraphNode& node) { return node.sources.empty() || node.sources[0] == 0; }

// A node whose output type cannot be determined counts as not carrying guides, so one faulty node
// does not stop the resolutions of the whole graph from being solved.
bool outputCarriesGuides(const Graph& graph, uint32_t id) {
    try {
        return graph.outputType(id, 0) == PortType::Guides;
    } catch (const GraphError&) {
        return false;
    }
}

// The segments an active Resample asks for; nullopt for any other node.
std::optional<int32_t> activeResampleSegments(const Graph& graph, uint32_t id, bool viewport) {
    const GraphNode& node = graph.nodeConst(id);
    if (node.op->typeName() != "Resample" || node.nodeSkipped(viewport) ||
        outputCarriesGuides(graph, id))
        return std::nullopt;
    const long long segments = node.op->params().getInt("segments", 0);
    // Clamping happens before the narrowing to 32 bits: 100000 becomes 256 and -5 becomes 0. A
    // result of 0 still marks an active Resample, unlike nullopt, but it never wins a comparison.
    return static_cast<int32_t>(std::clamp<long long>(segments, 0, maxSegments));
}

bool isActiveScatter(const GraphNode& node, bool viewport) {
    return node.op->typeName() == "Scatter" && !node.nodeSkipped(viewport);
}

// Resolving every node from its consumers, memoised by id.
class ResolutionSolver {
public:
    // The vectors are indexed by node id, so every id in the graph has to be below nextId. Source
    // ids are checked against it before use.
    ResolutionSolver(const Graph& graph, bool viewport)
        : graph_(graph), consumers_(graph.nextId), segments_(graph.nextId), resolved_(graph.nextId),
          resolving_(graph.nextId, false) {
        for (const auto& [id, node] : graph.nodes) {
            for (const uint32_t source : node.sources)
                if (source != 0 && source < graph.nextId)
                    consumers_[source].push_back(id);
            segments_[id] = activeResampleSegments(graph, id, viewport);
            // The comparison is strict, so of two equal requests the one met first stays the
            // default.
            if (segments_[id] && fedNothing(node) && *segments_[id] > default_.segments)
                default_ = StrandResolution{*segments_[id], id};
        }
        // A node feeding two slots of one consumer was listed twice. Ascending order also settles
        // ties in resolve: if consumers 4 and 7 both ask for 16, consumer 4 is named.
        for (auto& list : consumers_) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }

    std::map<uint32_t, StrandResolution> solve() {
        std::map<uint32_t, StrandResolution> out;
        for (const auto& entry : graph_.nodes) {
            StrandResolution r = resolve(entry.first);
            // The default is filled in here and not in resolve, which would otherwise pass it
            // upstream as a real request. With a default of 64, a Scatter before a Resample asking
            // for 12 would then get 64 instead of 12.
            out.emplace(entry.first, r.segments < 1 ? default_ : r);
        }
        return out;
    }

private:
    // Takes the maximum over the consumers' own requests and everything after them; the node's own
    // request does not count for itself. In Scatter, Resample 16, Resample 32, the Scatter and the
    // first Resample both get 32, while the last one has no consumer and ends up with the default.
    StrandResolution resolve(uint32_t id) {
        if (resolved_[id])
            return *resolved_[id];
        // Only a cycle through the consumers could come back here.
        if (resolving_[id])
            return {};
        resolving_[id] = true;
        StrandResolution best;
        for (const uint32_t consumer : consumers_[id]) {
            if (segments_[consumer] && *segments_[consumer] > best.segments)
                best = StrandResolution{*segments_[consumer], consumer};
            const StrandResolution downstream = resolve(consumer);
            if (downstream.segments > best.segments)
                best = downstream;
        }
        resolving_[id] = false;
        resolved_[id] = best;
        return best;
    }

    const Graph& graph_;
    std::vector<std::vector<uint32_t>> consumers_;
    std::vector<std::optional<int32_t>> segments_;
    std::vector<std::optional<StrandResolution>> resolved_;
    std::vector<bool> resolving_;
    StrandResolution default_;
};

// The active Scatters upstream of a node (itself not counted), ascending.
std::vector<uint32_t> scattersUpstream(const Graph& graph, uint32_t id, bool viewport) {
    std::vector<uint32_t> found;
    std::vector<bool> visited(graph.nextId, false);
    std::vector<uint32_t> stack(graph.nodeConst(id).sources);
    // Marking the start keeps it out of the result even when a cycle leads back to it, and marking
    // each node as it is met lists a Scatter reached by two branches once.
    visited[id] = true;
    while (!stack.empty()) {
        const uint32_t current = stack.back();
        stack.pop_back();
        if (current == 0 || current >= visited.size() || visited[current])
            continue;
        visited[current] = true;
        const GraphNode& node = graph.nodeConst(current);
        if (isActiveScatter(node, viewport))
            found.push_back(current);
        // The walk goes on through skipped nodes and through other Scatters, and follows every
        // slot, not just the first.
        stack.insert(stack.end(), node.sources.begin(), node.sources.end());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::map<uint32_t, Graph::Resolution> Graph::strandResolutions(bool viewport) const {
    return ResolutionSolver(*this, viewport).solve();
}

Graph::Resolution Graph::resolution(uint32_t id, bool viewport) const {
    nodeConst(id);
    const std::map<uint32_t, Resolution> all = strandResolutions(viewport);
    const auto it = all.find(id);
    return it == all.end() ? Resolution{} : it->second;
}

std::string Graph::resolutionNote(uint32_t id, bool viewport) const {
    const GraphNode& n = nodeConst(id);
    const std::string type = n.op->typeName();
    if ((type != "Scatter" && type != "Resample") || n.nodeSkipped(viewport))
        return {};
    const std::map<uint32_t, Resolution> all = strandResolutions(viewport);

    if (type == "Scatter") {
        const Resolution r = all.at(id);
        // The solver records the Resample that won, either from the branch or as the default.
        // Whether that Resample is itself fed nothing tells the two cases apart.
        if (r.resample != 0 && r.segments >= 1)
            return "Its strands grow with " + segmentsText(r.segments) + ", set by Resample " +
                   labelOf(*this, r.resample) +
                   (fedNothing(nodeConst(r.resample))
                        ? " (fed nothing, it sets the default: no Resample after this Scatter does)"
                        : " (the most segments any Resample after it asks for)");
        return "Its strands grow with " + segmentsText(scatterDefaultSegments) +
               ": no Resample after this Scatter sets their resolution (add one to its branch)";
    }

    // Called only to see whether it throws. activeResampleSegments swallows the same error and
    // would go on to give a request, so a node without a determinable output type has to be turned
    // away first.
    try {
        outputType(id, 0);
    } catch (const GraphError&) {
        return {};
    }
    const std::optional<int32_t> segments = activeResampleSegments(*this, id, viewport);
    // The type and the skipped state were checked above, so no value here means the Resample
    // carries guides.
    if (!segments)
        return {};
    if (fedNothing(n)) {
        std::vector<uint32_t> set;
        // A Scatter belongs in the list only if its resolution names this Resample; one with a
        // positive request after it names that Resample instead.
        for (const auto& [other, node] : nodes)
            if (isActiveScatter(node, viewport) && all.at(other).resample == id)
                set.push_back(other);
        if (set.empty())
            return "Fed nothing: it sets the default resolution, which no Scatter takes (each has "
                   "a Resample after it, or another Resample fed nothing asks for more)";
        return "Fed nothing: it sets the default resolution, " + segmentsText(*segments) +
               ", of every Scatter with no Resample after it (Scatter " + joinedLabels(*this, set) +
               ")";
    }

    const std::vector<uint32_t> met = scattersUpstream(*this, id, viewport);
    if (met.empty())
        return "No Scatter comes before it: it sets no Scatter's resolution (a Resample sets only "
               "its own branch's)";
    std::vector<uint32_t> named;
    // Coming after a Scatter is not enough: this Resample sets it only if its request won over the
    // others downstream. All Scatters kept here therefore share one segment count, and the first
    // can speak for them.
    for (const uint32_t scatter : met)
        if (all.at(scatter).resample == id)
            named.push_back(scatter);
    if (!named.empty())
        return "Sets the resolution of Scatter " + joinedLabels(*this, named) + ": " +
               segmentsText(all.at(named.front()).segments) +
               " (a Resample sets only its own branch's)";
    const Resolution first = all.at(met.front());
    if (first.resample != 0)
        return "Sets no Scatter's resolution: Resample " + labelOf(*this, first.resample) +
               " after it asks for more";
    // A request of 1 or more would have given the Scatter some Resample to name, so this one asks
    // for 0.
    return "Sets no Scatter's resolution (0 segments keeps each strand's)";
}

} // namespace velloran
