// The committed sample opens and evaluates as the application and the main job use it.
#include "app/meshfile/readMeshFile.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran::app {
namespace {

const std::string samples = VELLORAN_SAMPLES_DIR;

TEST(sampleGroom, EvaluatesAboutTwentyThousandStrandsWithoutAnError) {
    GroomScene scene(samples + "/sample.groom");
    const EvaluationResult& result = scene.evaluateAt(0.0, 1.0f);
    ASSERT_TRUE(result.strands);
    EXPECT_GE(result.strands->strandCount(), 15000u);
    EXPECT_LE(result.strands->strandCount(), 25000u);
    for (const SessionMessage& message : result.messages)
        EXPECT_FALSE(message.error) << message.text;
    // Not even a warning, such as the Cards node's when no Clump gives it clumps.
    for (const std::string& warning : result.warnings)
        ADD_FAILURE() << warning;
}

TEST(sampleGroom, TheHeadHasUvsOnEveryCorner) {
    const std::shared_ptr<const ScalpMesh> head = readMeshFile(samples + "/head.obj");
    EXPECT_GT(head->triangles().size(), 3500u);
    EXPECT_EQ(head->cornerUvs().size(), 3 * head->triangles().size());
}

} // namespace
} // namespace velloran::app
