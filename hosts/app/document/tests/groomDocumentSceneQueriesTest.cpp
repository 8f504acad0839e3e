/*
 * Checks what a GroomDocument answers about its scene: the bounding box, the sculpt nodes, the
 * guides sculpted per node, the shot layer and the strand channels. Apart from the test of empty
 * and broken scalps, the tests open the fox groom in a temporary folder. The box and the channels
 * depend on the session's last evaluation, so their tests ask once before evaluateFrame and again
 * after it. The shot layer and the sculpt data are set on the session directly, and the document
 * has to answer from there.
 */
#include "app/document/GroomDocument.h"

#include "foxGroom.h"
#include "mesh/ScalpMesh.h"
#include "session/EvaluationRequest.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace velloran::app {
namespace {

using namespace documenttest;

// Compares without a tolerance: the corners are expected to be copied or picked by min and max,
// never computed. The label tells a failing min from a failing max.
void expectCorner(const Vec3f& corner, const Vec3f& expected, const char* which) {
    EXPECT_EQ(corner.x, expected.x) << which;
    EXPECT_EQ(corner.y, expected.y) << which;
    EXPECT_EQ(corner.z, expected.z) << which;
}

TEST(GroomDocumentSceneQueries, TheBoundsJoinTheStoredBoxAndTheScalp) {
    // Declared before the document, so that the document is destroyed first and its folder
    // outlives it.
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    ASSERT_FALSE(document->session().lastResult().hasBounds);
    SceneBounds box = document->sceneBounds();
    ASSERT_TRUE(box.valid) << "no stored box: the scalp's";
    expectCorner(box.min, {0.0f, 0.0f, 0.0f}, "min");
    expectCorner(box.max, {1.0f, 0.0f, 1.0f}, "max");

    EvaluationRequest request;
    request.wantBounds = true;
    const EvaluationResult& result = document->session().evaluateFrame(request);
    ASSERT_TRUE(result.hasBounds);
    ASSERT_GT(result.boundsMax.y, 0.0f) << "the strands stand above the scalp";
    box = document->sceneBounds();
    // The scalp spans 0 to 1 in x and z and lies flat at y = 0, so joining it can only lower the
    // minimum to 0 or raise the x and z maxima to 1. The y maximum needs no std::max, since it was
    // just asserted to be above 0.
    expectCorner(box.min,
                 {std::min(result.boundsMin.x, 0.0f), std::min(result.boundsMin.y, 0.0f),
                  std::min(result.boundsMin.z, 0.0f)},
                 "min");
    expectCorner(box.max,
                 {std::max(result.boundsMax.x, 1.0f), result.boundsMax.y,
                  std::max(result.boundsMax.z, 1.0f)},
                 "max");
}

TEST(GroomDocumentSceneQueries, AScalpWithoutVerticesOrABrokenVertexAddsNothing) {
    GroomFile empty;
    empty.scalp = std::make_shared<ScalpMesh>();
    GroomDocument bare(std::move(empty), "");
    EXPECT_FALSE(bare.sceneBounds().valid);
    // Here the file has no scalp set at all, where the one above holds a mesh without vertices.
    EXPECT_FALSE(GroomDocument(GroomFile(), "").sceneBounds().valid);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first vertex has a NaN x and must be skipped whole. The other three span x from -1 to 1,
    // y from 0 to 2 and z from 0 to 1, which is the box expected below.
    auto broken = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{nan, 0, 0}, {1, 0, 0}, {1, 2, 1}, {-1, 0, 1}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {1, 2, 3}});
    const SceneBounds box = GroomDocument::fromMesh(broken, "broken.obj")->sceneBounds();
    ASSERT_TRUE(box.valid);
    expectCorner(box.min, {-1.0f, 0.0f, 0.0f}, "min");
    expectCorner(box.max, {1.0f, 2.0f, 1.0f}, "max");
}

TEST(GroomDocumentSceneQueries, SculptNodesFollowTheGraphsOrder) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    ASSERT_EQ(document->addNode("Sculpt", 0.0f, 0.0f, nullptr, "early"), "");
    EXPECT_EQ(document->sculptNodes(), (std::vector<std::string>{"sculptA", "sculptB", "early"}));
    // A graph without a nodes array has to give an empty list instead of throwing.
    document->graphJson = nlohmann::json::object();
    EXPECT_TRUE(document->sculptNodes().empty());
}

TEST(GroomDocumentSceneQueries, SculptedGuidesAreCountedPerNode) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    const struct {
        // The last two names have no sculpted guides, and one of them is no node of the groom;
        // both count 0 and neither is an error.
        const char* node;
        uint64_t count;
    } cases[] = {{"sculptA", 1}, {"sculptB", 2}, {"mask", 0}, {"nobody", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(document->sculptedGuideCount(c.node), c.count) << c.node;
    // Goes round the document's commands to plant text that does not parse. Reading the section
    // back first proves that the broken text is really held, so the 0 below comes from failing to
    // parse it.
    document->session().setSculptData("{not json");
    ASSERT_EQ(document->sectionText(StrokeSection::sculptData), "{not json");
    EXPECT_EQ(document->sculptedGuideCount("sculptA"), 0u) << "unreadable sculpt data";
}

TEST(GroomDocumentSceneQueries, TheShotLayerIsTheSessions) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    EXPECT_EQ(document->shotLayer(), "");
    document->session().setShotLayer("sculptB");
    EXPECT_EQ(document->shotLayer(), "sculptB");
}

TEST(GroomDocumentSceneQueries, StrandChannelsOfTheLastEvaluationAreSorted) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    EXPECT_TRUE(document->strandChannels().empty()) << "nothing evaluated yet";
    const EvaluationResult& result = document->session().evaluateFrame({});
    ASSERT_NE(result.strands, nullptr);
    const std::vector<std::string> channels = document->strandChannels();
    ASSERT_FALSE(channels.empty());
    EXPECT_TRUE(std::is_sorted(channels.begin(), channels.end()));
    // The strand set's own order is not relied on, so the names are compared as sets; the order of
    // the document's list is checked separately above.
    const std::vector<std::string> held = result.strands->strandChannelNames();
    EXPECT_EQ(std::set<std::string>(channels.begin(), channels.end()),
              std::set<std::string>(held.begin(), held.end()));
}

} // namespace
} // namespace velloran::app
