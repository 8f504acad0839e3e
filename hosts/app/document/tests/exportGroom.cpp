/*
 * Builds groom files in memory by editing the JSON of the default graph, so that tests start from
 * a known scalp, known guides and a known chain of nodes. The probe groom is the base: the
 * simulation groom parses that file's graph text again and rewires it further. Both rely on the
 * default graph already connecting the inputs they redirect, because the lookup result is
 * dereferenced unchecked.
 */
#include "exportGroom.h"

#include "exportProbe.h"
#include "foxGroom.h"

#include "graph/defaultGraphText.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"

namespace velloran::app::documenttest {

using nlohmann::json;

namespace {

// Five points straight up from (x, 0, z).
std::vector<Vec3f> standingGuide(float x, float z) {
    std::vector<Vec3f> points;
    for (int k = 0; k < 5; ++k)
        points.push_back({x, 0.25f * static_cast<float>(k), z});
    return points;
}

// The connection into the node's input, or null.
json* connectionInto(json& graph, const std::string& node, const std::string& input) {
    for (json& connection : graph["connections"])
        if (connection["to"] == node && connection["input"] == input)
            return &connection;
    return nullptr;
}

} // namespace

std::string exportGuidesText(bool children) {
    GuideHierarchy guides;
    const uint32_t main = guides.addGroup("main", 0);
    // Ids 1 to 3 also set the position: the guides stand at x = 0.25, 0.5 and 0.75, with z = 0.5.
    for (uint64_t id = 1; id <= 3; ++id)
        guides.addGuide(main, standingGuide(0.25f * static_cast<float>(id), 0.5f), {}, id);
    guides.addGuide(main, {{0.5f, 0.0f, 0.25f}}, {}, 4);
    if (children) {
        const uint32_t fine = guides.addGroup("fine", main);
        guides.addChildGuide(fine, 1, standingGuide(0.2f, 0.45f));
        guides.addChildGuide(fine, 1, standingGuide(0.3f, 0.55f));
    }
    return writeGuideHierarchy(guides);
}

GroomFile exportGroomFile(const json& probeParams, bool childGuides) {
    registerExportProbe();
    GroomFile file;
    file.scalp = gridScalp(4);
    file.hierarchy = exportGuidesText(childGuides);
    json graph = json::parse(defaultGraphText());
    // The output's existing connection is redirected to the probe instead of a second one being
    // added, so the input "strands" keeps a single source.
    graph["nodes"].push_back({{"name", "probe"}, {"type", "ExportProbe"}, {"params", probeParams}});
    (*connectionInto(graph, "output", "strands"))["from"] = "probe";
    graph["connections"].push_back({{"from", "resample"}, {"to", "probe"}, {"input", "strands"}});
    file.graph = graph.dump();
    return file;
}

GroomFile simulationGroomFile(const std::vector<std::string>& names, const json& params) {
    GroomFile file = exportGroomFile();
    json graph = json::parse(file.graph);
    // Holds the end of the chain so far. Names {"a", "b"} give guides -> a -> b -> interpolate; an
    // empty list connects "guides" to "interpolate" directly.
    std::string previous = "guides";
    for (const std::string& name : names) {
        graph["nodes"].push_back({{"name", name}, {"type", "Simulate"}, {"params", params}});
        graph["connections"].push_back({{"from", previous}, {"to", name}, {"input", "guides"}});
        previous = name;
    }
    (*connectionInto(graph, "interpolate", "guides"))["from"] = previous;
    file.graph = graph.dump();
    return file;
}

std::unique_ptr<GroomDocument> documentOf(GroomFile file, const std::string& path) {
    return std::make_unique<GroomDocument>(std::move(file), path);
}

} // namespace velloran::app::documenttest
