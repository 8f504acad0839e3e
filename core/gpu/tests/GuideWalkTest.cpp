/*
 * Drives prepareWalk against a recording engine and checks when it asks for a full walk and when a
 * partial one is enough. State passes between calls in the GuideWalk record: a prepare fills it,
 * the test sets `done` in place of a completed run, and the next prepare compares its inputs with
 * the ones kept there. A partial walk updates the guide records in the guides buffer, and the
 * tests read the changed flags back from it. The environment switch that forces full walks is read
 * once per process, so the fixture's cases need it unset, and the test of the switch itself stands
 * outside the fixture.
 */
#include "RecordingEngine.h"

#include "gpu/GuideWalk.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookNode.h"
#include "gpu/LookSlots.h"
#include "operators/interpolate/InterpolateGpuHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace velloran::gpu {
namespace {

using test::RecordingEngine;

constexpr int guidesSlot = slot::nodeBuffer(0, 1);

// Two samples a guide, so guide g owns samples 2g and 2g + 1. `lengthOfLast` alters guide 2's
// length alone, which gives a changed guide without changing the table's shape.
std::shared_ptr<const InterpolateGuideRows> threeGuides(float lengthOfLast = 1.0f) {
    auto rows = std::make_shared<InterpolateGuideRows>();
    rows->rowLength = 2;
    rows->samples = {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    rows->roots = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    rows->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    rows->lengths = {1.0f, 1.0f, lengthOfLast};
    return rows;
}

// An engine holding 10 strands of 40 points and a node with clearance.
struct Walked {
    RecordingEngine engine;
    LookNode node;
    InterpolateInputs inputs;
    GuideWalk walk;
    // Upload size that prepareWalk reports through its last argument.
    uint64_t bytes = 0;

    // Sets up inputs that agree with each other, such as ten root normals for ten strands, so that
    // a case changing one of them changes just what it names.
    Walked() {
        engine.strandCount = 10;
        engine.pointCount = 40;
        engine.uploadCount = 3;
        // Three records of 8 words and six points of 3 words, 42 words or 168 bytes. No upload
        // happens here, so the buffer must exist before a partial prepare writes its records into
        // it.
        engine.reserveBuffer(guidesSlot, 4 * (24 + 18));
        node.values = {0.5f, 0.0f, 0.0f, 0.0f};
        node.flags = {32, 1, 0, 0};
        node.ramp = Ramp(1.0f);
        inputs.binding = std::make_shared<const InterpolateState>();
        inputs.guides = threeGuides();
        inputs.rootNormals = std::make_shared<const std::vector<Vec3f>>(10);
        auto clearance = std::make_shared<InterpolateClearance>();
        clearance->clearanceMargin = 0.01f;
        clearance->bandCells = std::make_shared<const std::vector<uint32_t>>(20);
        inputs.clearance = clearance;
    }

    // Reuses the same `walk` on each call, so a second prepare sees what the first one left there.
    WalkReport prepare() { return prepareWalk(engine, guidesSlot, node, inputs, walk, bytes); }
};

// `partial` is 0 or 1 as a number. The guide count is fixed at 3, so this suits only cases that
// keep threeGuides' shape.
void expectReport(const WalkReport& report, uint64_t partial, uint64_t guides,
                  const std::string& what) {
    EXPECT_EQ(report.partial, partial) << what;
    EXPECT_EQ(report.guidesToWalk, guides) << what;
    EXPECT_EQ(report.guideCount, 3u) << what;
}

class GuideWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body. With the switch on, the walks these cases
        // expect to be partial would be full.
        ASSERT_FALSE(walkAllFromEnvironment()) << "these cases need VELLORAN_GPU_WALK_ALL unset";
    }
};

TEST_F(GuideWalkTest, AWalkAfterACompletedOneWithTheSameKeyKeepsUnchangedStrands) {
    Walked w;
    expectReport(w.prepare(), 0, 3, "the first walk");
    EXPECT_FALSE(w.walk.partial);
    EXPECT_TRUE(w.engine.updates.empty());
    // Stands in for the end of the run; prepareWalk itself leaves this false.
    w.walk.done = true;

    expectReport(w.prepare(), 1, 0, "unchanged guides");
    EXPECT_TRUE(w.walk.partial);
    EXPECT_FALSE(w.walk.done) << "cleared until the run completes";
    // One write from the start of the buffer covers the three records, 3 x 8 words = 96 bytes, and
    // stops before the points. It happens even though no guide changed, since the records carry
    // the flags.
    ASSERT_EQ(w.engine.updates.size(), 1u);
    EXPECT_EQ(w.engine.updates[0].offset, 0u);
    EXPECT_EQ(w.engine.updates[0].bytes, 4u * 24);
    EXPECT_EQ(w.bytes, 4u * 24);
    w.walk.done = true;

    w.inputs.guides = threeGuides(2.0f);
    expectReport(w.prepare(), 1, 1, "the last guide changed");
    uint32_t flags[3];
    // Word 5 of a guide's record is its changed flag: for guide 2 that is word 21, at byte 84.
    for (int g = 0; g < 3; ++g)
        std::memcpy(&flags[g], w.engine.buffers.at(guidesSlot).data() + 4 * (8 * g + 5), 4);
    EXPECT_EQ(flags[0], 0u);
    EXPECT_EQ(flags[1], 0u);
    EXPECT_EQ(flags[2], 1u);
    EXPECT_EQ(w.walk.guides, w.inputs.guides) << "the walk keeps the guides it walked";
}

TEST_F(GuideWalkTest, ARunThatStoppedBeforeItsWalkWalksInFullNextTime) {
    Walked w;
    w.prepare();
    // No run set `done`.
    expectReport(w.prepare(), 0, 3, "not done");
    EXPECT_FALSE(w.walk.partial);
}

TEST_F(GuideWalkTest, AnythingElseTheWalkReadsMakesAFullWalk) {
    struct Case {
        const char* what;
        std::function<void(Walked&)> change;
    };
    // The replaced binding, root normals and band cells are new objects with the same contents as
    // the old ones, so these cases show that another object alone is enough for a full walk.
    const std::vector<Case> cases = {
        {"a strand upload", [](Walked& w) { ++w.engine.uploadCount; }},
        {"other points", [](Walked& w) { w.engine.pointCount = 41; }},
        {"another binding",
         [](Walked& w) { w.inputs.binding = std::make_shared<const InterpolateState>(); }},
        {"other root normals",
         [](Walked& w) { w.inputs.rootNormals = std::make_shared<const std::vector<Vec3f>>(10); }},
        {"another field",
         [](Walked& w) {
             auto c = std::make_shared<InterpolateClearance>(*w.inputs.clearance);
             c->bandCells = std::make_shared<const std::vector<uint32_t>>(20);
             w.inputs.clearance = c;
         }},
        {"another clearance setting",
         [](Walked& w) {
             auto c = std::make_shared<InterpolateClearance>(*w.inputs.clearance);
             c->sideLimit = 0.5f;
             w.inputs.clearance = c;
         }},
        {"a value", [](Walked& w) { w.node.values[0] = 0.6f; }},
        {"a flag", [](Walked& w) { w.node.flags[1] = 0; }},
        {"a linear falloff", [](Walked& w) { w.node.ramp.linear = true; }},
        {"a falloff key", [](Walked& w) { w.node.ramp.keys[0].value = 0.5f; }},
        {"guides of another shape",
         [](Walked& w) {
             // Copies the rows before changing them, as the walk may still hold the old ones. Two
             // guides of two samples leave four samples, so the smaller table still agrees with
             // itself.
             auto rows = std::make_shared<InterpolateGuideRows>(*w.inputs.guides);
             rows->roots.pop_back();
             rows->normals.pop_back();
             rows->lengths.pop_back();
             rows->samples.resize(4);
             w.inputs.guides = rows;
         }},
    };
    for (const Case& c : cases) {
        // A fresh setup for each case, so no change carries over into the next one.
        Walked w;
        w.prepare();
        w.walk.done = true;
        c.change(w);
        const WalkReport report = w.prepare();
        EXPECT_EQ(report.partial, 0u) << c.what;
        // Compared with the report's own count, not with 3, because the last case leaves two
        // guides.
        EXPECT_EQ(report.guidesToWalk, report.guideCount) << c.what;
        EXPECT_TRUE(w.engine.updates.empty()) << c.what;
    }
}

// Run once per value of VELLORAN_GPU_WALK_ALL (the ctest entries gpu.walkAll.env.*).
TEST(GuideWalkFromEnvironment, ReadsTheSwitchOnce) {
    const char* expected = std::getenv("EXPECTED_WALK_ALL");
    // Stops here when the variable is missing, since building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(expected, nullptr);
    const bool walkAll = walkAllFromEnvironment();
    EXPECT_EQ(walkAll, std::string(expected) == "1");
    ::setenv("VELLORAN_GPU_WALK_ALL", walkAll ? "0" : "1", 1);
    // The environment now holds the opposite value, so a second read would flip the answer.
    EXPECT_EQ(walkAllFromEnvironment(), walkAll) << "a later change has no effect";

    // Unchanged inputs after a completed walk would give a partial walk with no guides; with the
    // switch on, all three are walked again.
    Walked w;
    w.prepare();
    w.walk.done = true;
    const WalkReport report = w.prepare();
    EXPECT_EQ(report.partial, walkAll ? 0u : 1u);
    EXPECT_EQ(report.guidesToWalk, walkAll ? 3u : 0u);
    EXPECT_EQ(report.guideCount, 3u);
}

} // namespace
} // namespace velloran::gpu
