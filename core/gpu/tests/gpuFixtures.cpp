/*
 * Builds in-memory inputs for GPU tests: strand sets with known points, graph documents made node
 * by node, and the same kind of graph as JSON text. The strand builders set the topology first and
 * then fill the arrays it sized, and the chain builder collects nodes and links before one
 * function serialises them. The session wrapper installs a scalp, guide data and graph text and
 * evaluates straight away, so a test can read its document at once.
 */
#include "gpuFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

namespace velloran::gputest {

// Point counts may differ, so each strand is written from its own offset: with counts {2, 3}
// strand 1 starts at points[2]. A strand with no points still gets its id.
std::shared_ptr<StrandSet> upright(const std::vector<uint64_t>& pointCounts, float step) {
    auto strands = std::make_shared<StrandSet>();
    // Must come first: the loops below index ids, points and offsets by this topology.
    strands->resetTopology(pointCounts);
    std::vector<uint64_t>& ids = strands->ids.mutate(strands->arrayMutex);
    std::vector<Vec3f>& points = strands->points.mutate(strands->arrayMutex);
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    for (std::size_t i = 0; i < pointCounts.size(); ++i) {
        ids[i] = i + 1;
        for (uint64_t j = 0; j < pointCounts[i]; ++j)
            points[offsets[i] + j] = {float(i), 0.0f, float(j) * step};
    }
    return strands;
}

// Reuses upright for topology and ids, then overwrites all of its points.
std::shared_ptr<StrandSet> rootedOn(const ScalpMesh& scalp, const std::vector<StrandRoot>& roots,
                                    uint64_t pointCount) {
    auto strands = upright(std::vector<uint64_t>(roots.size(), pointCount));
    strands->roots.mutate(strands->arrayMutex) = roots;
    std::vector<Vec3f>& points = strands->points.mutate(strands->arrayMutex);
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const Vec3f start =
            scalp.isValidRoot(roots[i]) ? scalp.positionAt(roots[i]) : Vec3f{0.25f, 0.5f, -0.25f};
        // Equal counts let i * pointCount stand in for the offset: with 4 points, strand 2 starts
        // at 8.
        for (uint64_t j = 0; j < pointCount; ++j)
            points[i * pointCount + j] = start + Vec3f{0.0f, 0.1f * float(j), 0.0f};
    }
    return strands;
}

// Names should be unique within a graph: a repeated name makes the lookup return the newer node.
uint32_t TestGraph::add(const std::string& name, const std::string& type) {
    const uint32_t id = doc.graph.addNode(type);
    doc.graph.setNodeName(id, name);
    doc.nodeIds[name] = id;
    return id;
}

void TestGraph::link(uint32_t source, uint32_t target, std::size_t slot) {
    doc.graph.connect(source, target, slot);
}

// Replaces the whole output list with this single value, so earlier outputs of the node are
// dropped.
void TestGraph::cache(uint32_t node, std::shared_ptr<const StrandSet> strands) {
    GraphNode& held = doc.graph.node(node);
    held.cachedOutputs = {PortValue{std::move(strands)}};
    held.hasResult = true;
}

uint32_t TestGraph::output(uint32_t from) {
    const uint32_t out = add("output", "Output");
    link(from, out);
    doc.output = out;
    return out;
}

std::string graphText(const std::vector<NodeText>& nodes, const std::vector<LinkText>& links,
                      const std::string& output) {
    nlohmann::json graph = {{"version", 1}, {"output", output}};
    graph["nodes"] = nlohmann::json::array();
    for (const NodeText& node : nodes)
        graph["nodes"].push_back(
            {{"name", node.name}, {"type", node.type}, {"params", node.params}});
    graph["connections"] = nlohmann::json::array();
    for (const LinkText& link : links)
        graph["connections"].push_back(
            {{"from", link.from}, {"to", link.to}, {"input", link.input}});
    return graph.dump();
}

// Links refer to nodes by name, so chain names must differ from the fixed ones used here. An empty
// chain links the last fixed node directly to the output.
std::string chainText(const std::vector<NodeText>& chain, bool interpolate) {
    std::vector<NodeText> nodes = {{"scalp", "Scalp"}, {"scatter", "Scatter", {{"density", 20.0}}}};
    std::vector<LinkText> links = {{"scalp", "scatter", "scalp"}};
    // Name of the node whose strands feed the next link; it advances after each chained node.
    std::string last = "scatter";
    if (interpolate) {
        nodes.push_back({"guides", "Guides"});
        nodes.push_back({"interpolate", "Interpolate"});
        links.push_back({"scatter", "interpolate"});
        links.push_back({"guides", "interpolate", "guides"});
        links.push_back({"scalp", "interpolate", "scalp"});
        last = "interpolate";
    }
    for (const NodeText& node : chain) {
        nodes.push_back(node);
        links.push_back({last, node.name});
        last = node.name;
    }
    nodes.push_back({"output", "Output"});
    links.push_back({last, "output"});
    return graphText(nodes, links, "output");
}

// The plane is copied into a mesh of its own, so the session does not share the fixture's object.
EvaluatedGroom::EvaluatedGroom(const std::string& graph)
    : EvaluatedGroom(graph, std::make_shared<ScalpMesh>(*brushtest::flatPlane()),
                     writeGuideHierarchy(
                         brushtest::uprightGuides(*brushtest::flatPlane(), {-0.5f, 0.0f, 0.5f}))) {}

EvaluatedGroom::EvaluatedGroom(const std::string& graph, std::shared_ptr<ScalpMesh> scalp,
                               const std::string& guides) {
    session.setScalp(std::move(scalp));
    session.setGuideData(guides);
    session.setGraphText(graph);
    evaluate();
}

void EvaluatedGroom::evaluate() { session.evaluateFrame({}); }

} // namespace velloran::gputest
