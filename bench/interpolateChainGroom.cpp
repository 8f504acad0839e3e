/*
 * Builds a synthetic hair scene in memory: graph JSON assembled node by node, a two-triangle
 * plane, serialised guides and a box mesh. The constructor hands all of them to its session and
 * then evaluates one frame, so strands are cached before anyone asks for them. Nodes, links and
 * the named mesh are joined only by matching strings, so a rename has to be made at both ends. The
 * closure from shown() reads the cached result of the graph that the session used last.
 */
#include "interpolateChainGroom.h"

#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>
#include <vector>

namespace velloran::bench {

namespace {

using nlohmann::json;

// A closed box of half side 0.2 standing in the hair above the plane's centre.
std::shared_ptr<ScalpMesh> colliderBox() {
    // Bits 0, 1 and 2 of k pick the high side in x, y and z, so corner 3 is (0.2, 0.35, -0.2). The
    // base lies at y = -0.05, so the box cuts through the plane instead of resting on it.
    std::vector<Vec3f> corners;
    for (int k = 0; k < 8; ++k)
        corners.push_back(
            {(k & 1) ? 0.2f : -0.2f, (k & 2) ? 0.35f : -0.05f, (k & 4) ? 0.2f : -0.2f});
    // Every face is wound counter-clockwise seen from outside, so the right-hand normals point out
    // of the box. Reordering the corners above would break this.
    std::vector<ScalpMesh::Triangle> faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                              {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                              {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return std::make_shared<ScalpMesh>(std::move(corners), std::move(faces));
}

} // namespace

std::string interpolateGraph(int64_t strands, double limitDistance, GrownChain chain) {
    // The plane's area is 4, so density is the strand count over 4: 100000 strands give 25000.
    // Dividing as double keeps fractions, 10 giving 2.5.
    json nodes = json::array({
        {{"name", "scalp"}, {"type", "Scalp"}, {"params", json::object()}},
        {{"name", "scatter"},
         {"type", "Scatter"},
         {"params", {{"density", double(strands) / 4.0}}}},
        {{"name", "guides"}, {"type", "Guides"}, {"params", json::object()}},
        {{"name", "interpolate"},
         {"type", "Interpolate"},
         {"params", {{"limitDistance", limitDistance}}}},
    });
    const auto link = [](const std::string& from, const std::string& to, const std::string& in) {
        return json{{"from", from}, {"to", to}, {"input", in}};
    };
    json links = json::array(
        {link("scalp", "scatter", "scalp"), link("scatter", "interpolate", "strands"),
         link("guides", "interpolate", "guides"), link("scalp", "interpolate", "scalp")});
    std::string last = "interpolate";
    // Appends a node, feeds its "strands" input from the current tail and makes it the new tail,
    // so the order of calls is the order of the chain.
    const auto add = [&](const std::string& name, const std::string& type, json params) {
        nodes.push_back({{"name", name}, {"type", type}, {"params", std::move(params)}});
        links.push_back(link(last, name, "strands"));
        last = name;
    };
    if (chain == GrownChain::collided) {
        add("collide", "Collide", json::object());
        // The box is a side input, so it is pushed by hand: add() would wire strands into it and
        // make it the tail. Its "name" parameter matches the mesh registered with setNamedMesh.
        nodes.push_back({{"name", "box"}, {"type", "ColliderMesh"}, {"params", {{"name", "box"}}}});
        links.push_back(link("scalp", "collide", "scalp"));
        links.push_back(link("box", "collide", "collider"));
    } else if (chain == GrownChain::sampled) {
        add("clump", "Clump", {{"count", 2000}});
        add("curl", "Curl", json::object());
        add("noise", "Noise", json::object());
    } else {
        add("clump", "Clump", {{"count", 2000}});
        add("noise", "Noise", json::object());
        add("curl", "Curl", json::object());
        if (chain == GrownChain::selfCollided)
            add("selfCollide", "SelfCollide", json::object());
    }
    add("output", "Output", json::object());
    return json{{"version", 1}, {"nodes", nodes}, {"connections", links}, {"output", "output"}}
        .dump();
}

std::shared_ptr<ScalpMesh> interpolatePlane() {
    // Both triangles are wound so that their normals point to +y, the side the guides grow on.
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
}

std::string interpolateGuideData(const ScalpMesh& plane) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("primary", 0);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            // Roots run from -0.95 (i = 0) to 0.95 (i = 15), 0.05 inside the plane's border. Tips
            // lean 0.15 in x, so the last row ends at x = 1.10, past the edge.
            const float x = -0.95f + 1.9f * float(i) / 15.0f;
            const float z = -0.95f + 1.9f * float(j) / 15.0f;
            std::vector<Vec3f> points;
            for (int k = 0; k < 16; ++k)
                points.push_back({x + 0.01f * float(k), 0.02f * float(k), z});
            guides.addGuide(group, std::move(points), TubeSpec{});
        }
    guides.refresh(&plane);
    return writeGuideHierarchy(guides);
}

InterpolateGroom::InterpolateGroom(int64_t count, GrownChain grown) : strands(count), chain(grown) {
    // Scalp, box, guides and graph are all set before evaluateFrame, since the evaluation draws on
    // them.
    const std::shared_ptr<ScalpMesh> plane = interpolatePlane();
    session.setScalp(plane);
    session.setNamedMesh("box", colliderBox());
    session.setGuideData(interpolateGuideData(*plane));
    session.setGraphText(interpolateGraph(count, 0.0, chain));
    session.evaluateFrame({});
}

gpu::DragPreview::ShownStrands InterpolateGroom::shown() const {
    const GraphDocument* doc = session.lastUsedGraph();
    // The closure holds a plain pointer, so the document must outlive it. The cache is looked up
    // at each call, not when the closure is made.
    return [doc] { return gpu::cachedStrands(*doc, doc->output); };
}

} // namespace velloran::bench
