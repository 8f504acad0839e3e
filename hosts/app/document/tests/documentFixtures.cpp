/*
 * Supplies the document tests with isolated folders and environment variables, ready-made grooms
 * and state snapshots. testGroom builds a groom in memory, openTestGroom lets a caller alter it,
 * writes it to disk and opens it, and openCommandGroom passes such a change to add more kinds of
 * node. Sculpt edits are stored under node paths, so the graph and the sculpt text must use
 * matching names. stateOf and expectState then frame a command: take the state before it and
 * compare afterwards.
 */
#include "documentFixtures.h"

#include "refusalProbe.h"

#include "file/writeGroomFile.h"
#include "graph/NodeLibraryCache.h"
#include "graph/defaultGraphText.h"
#include "graph/scriptNodeTemplate.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/SculptEdits.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <ostream>

namespace velloran::app {

// GoogleTest finds this overload through the argument's namespace, which is why it stands in
// velloran::app and not with the other helpers.
void PrintTo(const NodeConnection& connection, std::ostream* out) {
    *out << "{" << connection.from << "." << connection.output << " -> " << connection.to << "."
         << connection.input << "}";
}

} // namespace velloran::app

namespace velloran::app::documenttest {

TemporaryFolder::TemporaryFolder() {
    static std::atomic<int> serial{0};
    // The process id keeps test programs running in parallel apart, and the serial keeps folders
    // within one process apart: the first ends in "-0", the next in "-1".
    path_ = std::filesystem::temp_directory_path() /
            ("velloran-document-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, because setenv may invalidate the
    // pointer from getenv. An unset variable leaves previous_ empty, so that the destructor can
    // tell it from one set to an empty string.
    if (const char* old = std::getenv(name))
        previous_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// Members are initialised in the order of their declaration, so folder_ exists before its paths
// are used here. They are destroyed in reverse, which restores the variables before the folder is
// removed.
UserNodeFolder::UserNodeFolder()
    : nodePath_("VELLORAN_NODE_PATH", nullptr),
      userNodes_("VELLORAN_USER_NODES", folder_.file("user").c_str()),
      profile_("USERPROFILE", nullptr), home_("HOME", nullptr),
      builtIns_("VELLORAN_BUILTIN_FOLDERS", folder_.file("builtin").c_str()) {
    std::filesystem::create_directories(folder_.file("user"));
    std::filesystem::create_directories(folder_.file("builtin/nodes"));
}

UserNodeFolder::~UserNodeFolder() { invalidateNodeLibrary(); }

std::string UserNodeFolder::write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // listing is dropped.
    std::ofstream(folder_.file(name), std::ios::binary) << text;
    // The listing is served from its cache for a second: the next read must see the file.
    invalidateNodeLibrary();
    return folder_.file(name);
}

std::shared_ptr<ScalpMesh> squareScalp() {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    // One UV per triangle corner, in the order of the triangles' indices above, each equal to the
    // point's (x, z). Changing the triangles means reordering these too.
    scalp->setCornerUvs({{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}});
    return scalp;
}

std::string primaryGuidesText(const std::map<std::string, float>& attributes) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("main", 0);
    for (uint64_t id = 1; id <= 3; ++id) {
        // The guides stand at x = 0.25, 0.5 and 0.75, inside the square, each one unit tall.
        const float x = 0.25f * static_cast<float>(id);
        guides.addGuide(group, {{x, 0.0f, 0.5f}, {x, 1.0f, 0.5f}}, {}, id);
        for (const auto& [name, value] : attributes)
            guides.setAttribute(id, name, value);
    }
    return writeGuideHierarchy(guides);
}

std::string testSculptText() {
    SculptEdits outer{{{7, {SculptKey{0.5f, 0.1f, 0.0f, 1.0f}}}}};
    SculptEdits inner{{{8, {SculptKey{0.25f, 0.0f, 0.2f, 1.0f}}}}};
    return SculptEdits::toJson({{"sculpt", outer}, {"sculpt/inner", inner}});
}

GroomFile testGroom(const TemporaryFolder& folder) {
    registerRefusalProbe();
    GroomFile file;
    std::shared_ptr<ScalpMesh> scalp = squareScalp();
    std::vector<ScalpMesh::Color> corners;
    // Colours are held per corner, so each point's value is repeated for every triangle that uses
    // it: 0.1, 0.3, 0.2 for the first triangle and 0.1, 0.4, 0.3 for the second.
    for (const ScalpMesh::Triangle& triangle : scalp->triangles())
        for (int32_t point : triangle) {
            float v = densityValues[static_cast<std::size_t>(point)];
            corners.push_back({v, v, v, 1.0f});
        }
    scalp->setColorSet("density", std::move(corners));
    file.scalp = scalp;
    file.maps["density"] = MapCatalogEntry{"vertices", "", 1};
    file.maps["mask"] = MapCatalogEntry{"texture", "masks/mask.png", 1};
    std::filesystem::create_directories(folder.file("masks"));
    writePngFile(folder.file("masks/mask.png"), 2, 2, 1, {128, 128, 128, 128});

    nlohmann::json graph = nlohmann::json::parse(defaultGraphText());
    graph["nodes"].push_back({{"name", "clump"}, {"type", "Clump"}});
    graph["nodes"].push_back({{"name", "sculpt"}, {"type", "Sculpt"}});
    graph["nodes"].push_back(
        {{"name", "probe"}, {"type", "RefusalProbe"}, {"params", {{"level", 0.5}}}});
    file.graph = graph.dump();
    file.sculpts = testSculptText();
    return file;
}

std::unique_ptr<GroomDocument> openTestGroom(const TemporaryFolder& folder,
                                             const std::function<void(GroomFile&)>& change) {
    std::string path = folder.file("test.groom");
    GroomFile file = testGroom(folder);
    // The change runs before the file is written, so the document sees it as loaded content and
    // not as an edit.
    if (change)
        change(file);
    writeGroomFile(path, file);
    return GroomDocument::open(path);
}

std::unique_ptr<GroomDocument> newSquareGroom() {
    registerRefusalProbe();
    return GroomDocument::fromMesh(squareScalp(), "square.obj");
}

// Reads the session's own graph text, whereas stateOf takes the graph from the document's
// graphJson.
std::string sessionGraph(const GroomDocument& document) { return document.session().groom().graph; }

} // namespace velloran::app::documenttest

namespace velloran::app::documenttest {

std::unique_ptr<GroomDocument> openCommandGroom(const TemporaryFolder& folder) {
    return openTestGroom(folder, [](GroomFile& file) {
        nlohmann::json graph = nlohmann::json::parse(file.graph);
        // The inner Input node's "name" parameter, the definition's "inputs" entry and the outer
        // connection's "input" all say "guides"; they have to agree for the outer guides to reach
        // the inner sculpt.
        nlohmann::json inner = {
            {"version", 1},
            {"nodes",
             {{{"name", "in_guides"},
               {"type", "Input"},
               {"params", {{"name", "guides"}, {"type", "Guides"}}}},
              {{"name", "sculpt"}, {"type", "Sculpt"}}}},
            {"connections", {{{"from", "in_guides"}, {"to", "sculpt"}, {"input", "guides"}}}},
            {"output", "sculpt"}};
        nlohmann::json definition = {{"graph", std::move(inner)},
                                     {"inputs", {{{"name", "guides"}, {"type", "Guides"}}}},
                                     {"expose", nlohmann::json::object()}};
        nlohmann::json& nodes = graph["nodes"];
        nodes.push_back({{"name", "group"},
                         {"type", "Compound"},
                         {"params", {{"definition", std::move(definition)}}},
                         {"ui", {{"x", 300.0}, {"y", 200.0}}}});
        nodes.push_back(
            {{"name", "script"},
             {"type", "Script"},
             {"params",
              {{"definition", nlohmann::json::parse(scriptNodeTemplate("My Script", ""))}}}});
        nodes.push_back({{"name", "instance"}, {"type", "Instance"}});
        // "probe" comes from testGroom, so it is found by name among the nodes already there.
        for (nlohmann::json& node : nodes)
            if (node["name"] == "probe")
                node["version"] = 1;
        graph["connections"].push_back({{"from", "guides"}, {"to", "group"}, {"input", "guides"}});
        graph["backdrops"] = {{{"title", "Hair"},
                               {"x", 0.0},
                               {"y", 0.0},
                               {"w", 200.0},
                               {"h", 100.0},
                               {"color", {10, 20, 30}}}};
        file.graph = graph.dump();
        // The existing edits are read first and written back with the new entry, so "sculpt" and
        // "sculpt/inner" survive. The new key is the compound's name followed by the inner node's.
        SculptData sculpts = SculptEdits::fromJson(file.sculpts);
        sculpts["group/sculpt"] = SculptEdits{{{9, {SculptKey{0.75f, 0.3f, 0.0f, 1.0f}}}}};
        file.sculpts = SculptEdits::toJson(sculpts);
    });
}

SculptData sculptDataOf(const GroomDocument& document) {
    // Parses the section's text anew at each call, so the result is a copy that later edits to the
    // document don't touch.
    return SculptEdits::fromJson(document.sectionText(StrokeSection::sculptData));
}

std::string libraryScriptFile(const std::string& id, const std::string& label) {
    return nlohmann::json{
        {"vlnode", 1}, {"id", id}, {"version", 1}, {"label", label}, {"script", "per point { }"}}
        .dump();
}

DocumentState stateOf(const GroomDocument& document) {
    DocumentState state;
    state.graph = document.graphJson.dump();
    // The cast relies on the StrokeSection values running from 0 to strokeSectionCount - 1 without
    // gaps.
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        state.sections[i] = document.sectionText(static_cast<StrokeSection>(i));
    // Labels are stored rather than the steps, so the snapshot stays valid when the undo list
    // changes.
    for (const UndoStep& step : document.undoSteps())
        state.undoLabels.push_back(GroomDocument::stepLabel(step));
    state.undoPosition = document.undoPosition();
    state.modified = document.modified;
    return state;
}

void expectState(const GroomDocument& document, const DocumentState& expected) {
    // Takes a second snapshot in the same way as the expected one. The checks don't stop at the
    // first difference, so one failure shows all the parts a command changed.
    DocumentState state = stateOf(document);
    EXPECT_EQ(state.graph, expected.graph);
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        EXPECT_EQ(state.sections[i], expected.sections[i]) << "section " << i;
    EXPECT_EQ(state.undoLabels, expected.undoLabels);
    EXPECT_EQ(state.undoPosition, expected.undoPosition);
    EXPECT_EQ(state.modified, expected.modified);
}

} // namespace velloran::app::documenttest
