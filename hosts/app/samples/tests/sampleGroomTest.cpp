// The committed sample opens and evaluates as the application and the main job use it.
#include "app/meshfile/readMeshFile.h"
#include "app/samples/sampleHeadObj.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace velloran::app {
namespace {

const std::string samples = VELLORAN_SAMPLES_DIR;

TEST(sampleGroom, EvaluatesAboutThirteenThousandStrandsWithoutAnError) {
    GroomScene scene(samples + "/sample.groom");
    const EvaluationResult& result = scene.evaluateAt(0.0, 1.0f);
    ASSERT_TRUE(result.strands);
    EXPECT_GE(result.strands->strandCount(), 10000u);
    EXPECT_LE(result.strands->strandCount(), 16000u);
    for (const SessionMessage& message : result.messages)
        EXPECT_FALSE(message.error) << message.text;
    // Not even a warning, such as the Cards node's when no Clump gives it clumps.
    for (const std::string& warning : result.warnings)
        ADD_FAILURE() << warning;
}

// The face and the neck stay bare: the scatter grows hair only inside the hairline's circle of
// the map, over the whole of it.
TEST(sampleGroom, EveryStrandGrowsInsideTheHairline) {
    GroomScene scene(samples + "/sample.groom");
    const EvaluationResult& result = scene.evaluateAt(0.0, 1.0f);
    ASSERT_TRUE(result.strands);
    const std::shared_ptr<const ScalpMesh> head = readMeshFile(samples + "/head.obj");
    const StrandSet& strands = *result.strands;
    ASSERT_GT(strands.strandCount(), 0u);
    double farthest = 0.0;
    for (uint64_t s = 0; s < strands.strandCount(); ++s) {
        const ScalpMesh::Uv uv = head->uvAt(strands.roots.get()[s]);
        farthest = std::max(farthest, std::hypot(uv[0] - 0.5, uv[1] - 0.5));
    }
    EXPECT_LE(farthest, sampleHairlineUvRadius + 1e-4);
    EXPECT_GT(farthest, 0.9 * sampleHairlineUvRadius);
}

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return nlohmann::json::parse(in, nullptr, false);
}

// The playback benchmark's groom: the committed sample's graph with a Simulate node between
// the guides and the interpolation, and nothing else changed, so that it follows the sample.
TEST(sampleGroom, TheBenchmarksSimulatedGraphIsTheSamplesWithASimulateNode) {
    nlohmann::json graph = readJson(samples + "/sample.groom")["graph"];
    graph["nodes"].push_back({{"name", "simulate"}, {"type", "Simulate"}});
    for (nlohmann::json& connection : graph["connections"])
        if (connection["from"] == "guides" && connection["to"] == "interpolate")
            connection["from"] = "simulate";
    graph["connections"].push_back({{"from", "guides"}, {"input", "guides"}, {"to", "simulate"}});
    EXPECT_EQ(readJson(samples + "/../../../bench/simulatedSample.graph.json"), graph);
}

TEST(sampleGroom, TheHeadHasUvsOnEveryCorner) {
    const std::shared_ptr<const ScalpMesh> head = readMeshFile(samples + "/head.obj");
    EXPECT_GT(head->triangles().size(), 6000u);
    EXPECT_EQ(head->cornerUvs().size(), 3 * head->triangles().size());
}

} // namespace
} // namespace velloran::app
