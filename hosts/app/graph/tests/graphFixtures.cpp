/*
 * Supplies the graph tests with a private node library folder, small documents and hand-built view
 * states. Documents start from a square scalp mesh and then get a graph from JSON text, while
 * stateOf() skips the document and builds the view's data straight from nodes and wires.
 * Environment variables and the cached node library are shared by the whole process, so the helper
 * classes here set them up on construction and undo that on destruction.
 */
#include "graphFixtures.h"

#include "app/samples/sampleGraph.h"
#include "graph/NodeLibraryCache.h"
#include "graph/scriptNodeTemplate.h"
#include "mesh/ScalpMesh.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

// GoogleTest finds this through the argument's namespace, so it has to stay in the global one,
// where QPointF lives. Inside velloran it would be ignored and failures would print raw bytes.
void PrintTo(const QPointF& point, std::ostream* out) {
    *out << "(" << point.x() << ", " << point.y() << ")";
}

void PrintTo(const QSizeF& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}

void PrintTo(const QRectF& rect, std::ostream* out) {
    *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height()
         << ")";
}

namespace velloran::app::graphtest {

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv() may not survive setenv().
    if (const char* old = std::getenv(name))
        previous_ = old;
    // A null value means the variable is removed for the lifetime of this object, which is not the
    // same as setting it to "".
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
    // Nothing stored means the variable didn't exist before, so it is removed instead of being
    // left empty.
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// folder_ must be declared before userNodes_, since members are built in declaration order and the
// path is read from it. The other variables are cleared so that the developer's own folders can't
// add nodes to a test.
UserNodeFolder::UserNodeFolder()
    : userNodes_("VELLORAN_USER_NODES", folder_.path().toLocal8Bit().constData()),
      nodePath_("VELLORAN_NODE_PATH", nullptr), profile_("USERPROFILE", nullptr),
      home_("HOME", nullptr) {
    // Runs after the variables are set, so a library cached earlier under the old ones is not used
    // again.
    invalidateNodeLibrary();
}

// The body runs before the members are destroyed, so the cache is dropped while the variables
// still name the test folder. They are put back right after.
UserNodeFolder::~UserNodeFolder() { invalidateNodeLibrary(); }

void UserNodeFolder::write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, closed at the end of this statement. The file is therefore
    // complete before the cache is dropped and can be read again.
    std::ofstream(folder_.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary)
        << text;
    invalidateNodeLibrary();
}

std::unique_ptr<GroomDocument> squareDocument() {
    // A unit square in the y = 0 plane, cut along the diagonal from corner 0 to corner 2. Both
    // triangles are wound so that their normals point to +y; for the first, (1,0,1) x (1,0,0) =
    // (0,1,0).
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    return GroomDocument::fromMesh(scalp, "square.obj");
}

std::string fixtureGraphText() {
    using nlohmann::json;
    // Braces decide the JSON type: a list of pairs that start with a string becomes an object, and
    // one more pair of braces makes it an array. "inputs" is thus an array with one object, and
    // dropping a pair would change its shape.
    const json group = {
        {"vlnode", 1},
        {"id", "studio.soft_group"},
        {"version", 1},
        {"label", "Soft Group"},
        {"description", "Noise in a group"},
        {"graph",
         {{"nodes", {{{"name", "in"}, {"type", "Input"}}, {{"name", "n"}, {"type", "Noise"}}}},
          {"connections", {{{"from", "in"}, {"to", "n"}, {"input", "strands"}}}},
          {"output", "n"}}},
        {"inputs", {{{"name", "strands"}}}}};
    json nodes = json::array();
    const auto node = [&](const char* name, const char* type) {
        nodes.push_back({{"name", name}, {"type", type}});
    };
    node("scalp", "Scalp");
    node("guides", "Guides");
    node("scatter", "Scatter");
    node("interpolate", "Interpolate");
    // Stays unconnected, so tests can group, collapse or delete it without cutting a wire.
    node("field", "FieldNoise");
    node("length", "Length");
    node("output", "Output");
    nodes.push_back({{"name", "group"}, {"type", "Compound"}, {"params", {{"definition", group}}}});
    nodes.push_back(
        {{"name", "script"},
         {"type", "Script"},
         {"params", {{"definition", json::parse(scriptNodeTemplate("My Script", ""))}}}});
    json connections = json::array();
    const auto connect = [&](const char* from, const char* to, const char* input) {
        connections.push_back({{"from", from}, {"to", to}, {"input", input}});
    };
    connect("scalp", "scatter", "scalp");
    connect("scatter", "interpolate", "strands");
    connect("guides", "interpolate", "guides");
    connect("scalp", "interpolate", "scalp");
    connect("interpolate", "length", "strands");
    connect("length", "output", "strands");
    // "interpolate" feeds two branches: one through "length" to the output, the other through
    // "group" to "script", which doesn't reach it.
    connect("interpolate", "group", "strands");
    connect("group", "script", "strands");
    return json{{"version", 1},
                {"nodes", std::move(nodes)},
                {"connections", std::move(connections)},
                {"output", "output"},
                {"backdrops",
                 {{{"title", "Roots"},
                   {"x", -20.0},
                   {"y", -40.0},
                   {"w", 480.0},
                   {"h", 300.0},
                   {"color", {90, 160, 140}}}}}}
        .dump();
}

// Has the same inner graph as the fixture's "group", but the caller picks id, label and version,
// so several distinct or newer library files can be made.
std::string compoundNodeFileText(const std::string& id, const std::string& label, int version) {
    return nlohmann::json{
        {"vlnode", 1},
        {"id", id},
        {"version", version},
        {"label", label},
        {"description", "Noise in a group"},
        {"graph",
         {{"nodes", {{{"name", "in"}, {"type", "Input"}}, {{"name", "n"}, {"type", "Noise"}}}},
          {"connections", {{{"from", "in"}, {"to", "n"}, {"input", "strands"}}}},
          {"output", "n"}}},
        {"inputs", {{{"name", "strands"}}}}}
        .dump();
}

std::unique_ptr<GroomDocument> fixtureDocument() {
    std::unique_ptr<GroomDocument> document = squareDocument();
    // An empty string means the graph was accepted. A refusal is thrown because ASSERT macros
    // can't be used in a function that returns a value, and the test then fails with the reason.
    const std::string refused = document->replaceGraph(fixtureGraphText());
    if (!refused.empty())
        throw std::runtime_error("the fixture graph was refused: " + refused);
    return document;
}

std::unique_ptr<GroomDocument> sampleDocument() {
    std::unique_ptr<GroomDocument> document = squareDocument();
    const std::string refused = document->replaceGraph(sampleGraph(1.0));
    if (!refused.empty())
        throw std::runtime_error("the sample's graph was refused: " + refused);
    return document;
}

FixtureViewTest::FixtureViewTest() {
    // The size is fixed before the document is set, so view coordinates don't depend on a default
    // window size. The view gets a plain pointer, and the fixture keeps ownership.
    view.resize(800, 600);
    view.setDocument(document.get());
}

NodeItem nodeItem(const std::string& name, const QPointF& pos,
                  const std::vector<std::string>& inputTypes,
                  const std::vector<std::string>& outputTypes) {
    NodeItem node;
    node.name = name;
    node.type = "Test";
    node.pos = pos;
    for (std::size_t i = 0; i < inputTypes.size(); ++i)
        node.inputs.push_back({"in" + std::to_string(i), inputTypes[i], false});
    for (std::size_t i = 0; i < outputTypes.size(); ++i)
        node.outputs.push_back({"out" + std::to_string(i), outputTypes[i], false});
    // Worked out last because it depends on the number of ports on both sides.
    node.size = nodeSize(node.inputs.size(), node.outputs.size());
    return node;
}

GraphViewState stateOf(std::vector<NodeItem> nodes, const std::vector<Wire>& wires) {
    GraphViewState state;
    state.nodes = std::move(nodes);
    state.nodeIndexByName = nodeNameIndex(state.nodes);
    for (const Wire& wire : wires) {
        // Wire lists are written as from, output, to, input, while WireItem wants both nodes
        // first. {2, 0, 3, 1} runs from output 0 of node 2 to input 1 of node 3 and is stored as
        // 2, 3, 0, 1.
        WireItem item{wire.from, wire.to, wire.output, wire.input, {}};
        item.path = wirePath(state.nodes, item);
        state.wires.push_back(item);
    }
    // Built after the loop because it indexes all the wires; a wire added later would be missing
    // from it.
    state.downstream = DownstreamIndex::of(state.nodes.size(), state.wires);
    return state;
}

} // namespace velloran::app::graphtest
