/*
 * Checks how a GroomScene feeds its session from the caches a groom file names: an animated scalp,
 * guide curves and baked simulations. The helpers write small Alembic files whose heights encode
 * the frame, so a point's z tells which time was read. Setting a time, or evaluating at one, puts
 * that time's scalp, scalp history and cache guides into the session's groom. Many checks compare
 * shared pointers, not contents, because an unchanged input has to stay the same object.
 */
#include "session/GroomScene.h"

#include "SessionTestOperators.h"
#include "exchange/AlembicError.h"
#include "exchange/AlembicMeshWriter.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "file/GroomFileError.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"
#include "simulation/BakedSimulation.h"
#include "strands/ScalpHistory.h"
#include "strands/StrandSet.h"
#include "testing/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::graphText;
using sessiontest::groomOf;

using Frames = std::vector<std::vector<Vec3f>>;

std::string scratchPath(const std::string& name) { return (test::testFolder() / name).string(); }

// The height is the marker the tests read back: with frame k at z = k, a result of z = 0.5 was
// read halfway between frames 0 and 1.
std::vector<Vec3f> triangleAt(float z) { return {{0, 0, z}, {1, 0, z}, {0, 1, z}}; }

std::shared_ptr<ScalpMesh> groomTriangle() {
    return std::make_shared<ScalpMesh>(triangleAt(0.0f),
                                       std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
}

// The frames as one animated mesh of a triangle fan, frame k at start + k × step seconds.
std::string writeScalpCache(const std::string& name, const Frames& frames, double start,
                            double step) {
    const std::string path = scratchPath(name);
    // The fan is sized by the first frame, so frames must not be empty. Four points give {0,1,2}
    // and {0,2,3}; three give the single triangle of groomTriangle().
    std::vector<ScalpMesh::Triangle> fan;
    for (int32_t i = 2; i < static_cast<int32_t>(frames[0].size()); ++i)
        fan.push_back({0, i - 1, i});
    const ScalpMesh first(frames[0], fan);
    AlembicMeshWriter writer(path, "scalp", start, step);
    // Each frame takes its triangles from the first mesh and needs as many points as that one.
    for (const auto& frame : frames)
        writer.writeFrame(first.withPoints(frame));
    // Closed before the path is returned, so that a reader opened on it finds a finished archive.
    writer.close();
    return path;
}

// Curves of two points each with stored ids, one sample per frame from start, step apart.
std::string writeCurves(const std::string& name, const std::vector<uint64_t>& ids,
                        const Frames& frames, double start, double step) {
    const std::string path = scratchPath(name);
    abc::ArchiveWriter writer(path);
    const uint32_t ts = writer.addTimeSampling(abc::TimeSampling::uniform(step, start));
    abc::CurvesWriter curves = writer.top().addCurves("guides", ts);
    abc::GeomParamWriter idParam =
        curves.addParam("strandId", abc::ParamType::UInt64, abc::GeometryScope::Uniform);
    // Each id stands for one curve of two points, so a frame has to hold 2 × ids.size() points:
    // four for the ids 3 and 4.
    const std::vector<int32_t> counts(ids.size(), 2);
    for (const auto& frame : frames) {
        curves.set({frame, counts, std::nullopt, std::nullopt});
        // The ids don't change, but they are written with each frame so that the parameter has as
        // many samples as the curves.
        idParam.set(std::span<const uint64_t>(ids));
    }
    writer.close();
    return path;
}

// Two guides (ids 3 and 4) straight up from height z.
std::vector<Vec3f> guidesAt(float z) {
    return {{0, 0, z}, {0, 0, z + 1}, {1, 0, z}, {1, 0, z + 1}};
}

// A groom of the plain chain graph on the triangle, with a scalp cache when a path is given.
GroomFile sceneFile(const std::string& scalpCache = {}) {
    GroomFile file;
    // The cast assigns the GroomData part alone; the members GroomFile adds keep their defaults
    // until they are set below or by the test.
    static_cast<GroomData&>(file) = groomOf(chainText());
    file.scalp = groomTriangle();
    file.scalpCache.file = scalpCache;
    return file;
}

// Gives the message of an Error thrown by run, or "no error" when it returns. An exception of an
// unrelated type isn't caught here and fails the calling test, so the type is checked along with
// the text.
template <class Error>
std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(GroomScene, ConstructionFailsOnCachesItCannotUse) {
    // The cache file doesn't exist either, yet the message is about the scalp: that check comes
    // before the file is opened.
    GroomFile noScalp = sceneFile(scratchPath("missing.abc"));
    noScalp.scalp = nullptr;
    EXPECT_EQ(errorOf<GroomFileError>([&] { GroomScene scene(std::move(noScalp)); }),
              "the groom file has a scalp cache but no scalp");

    const std::string missing = scratchPath("missing.abc");
    // rfind with position 0 can match only at the start, so 0 means the message begins with this
    // text. What follows the colon is left open.
    EXPECT_EQ(errorOf<AlembicError>([&] {
                  GroomScene scene(sceneFile(missing));
              }).rfind("cannot read '" + missing + "': ", 0),
              0u);

    GroomFile badBake = sceneFile();
    // Simulation caches are opened during construction too, so a missing bake fails here and not
    // at the first evaluation.
    badBake.simCaches["sim"].file = missing;
    EXPECT_EQ(errorOf<AlembicError>([&] {
                  GroomScene scene(std::move(badBake));
              }).rfind("cannot read '" + missing + "': ", 0),
              0u);
}

TEST(GroomScene, AGroomFileIsReadWithItsCachesBesideIt) {
    // The scene is made from a path here and not from groomOf(), so the test registers the
    // operators its graph names.
    sessiontest::registerOperators();
    const std::string guides = writeCurves("read_guides.abc", {3, 4}, {guidesAt(1)}, 0.0, 1.0);
    // The groom file gets the bare file name, "read_guides.abc". The scene has to complete it with
    // the groom file's own folder, which is why file().guideCache.file equals the full path below.
    const std::string name = guides.substr(guides.find_last_of('/') + 1);
    const std::string path = scratchPath("scene.groom");
    {
        // The inner scope closes the stream, which flushes the text before the scene reads the
        // file.
        std::ofstream out(path);
        out << R"({"format":"velloran.groom","graph":)" << chainText()
            << R"(,"guideCache":{"file":")" << name << R"("}})";
    }
    GroomScene scene(path);
    EXPECT_EQ(scene.file().guideCache.file, guides);
    scene.setTime(0.0);
    ASSERT_NE(scene.session().groom().cacheGuides, nullptr);
    EXPECT_EQ(scene.session().groom().cacheGuides->guides.size(), 2u);

    const std::string missing = scratchPath("missing.groom");
    EXPECT_EQ(errorOf<GroomFileError>([&] { GroomScene none(missing); }),
              "cannot read '" + missing + "'");
}

TEST(GroomScene, ACacheOfAnotherPointCountFailsAtTheFirstRequest) {
    // Both frames have four points, so the cache is consistent in itself and differs only from the
    // groom's three-point scalp. Construction accepts it.
    const Frames squares{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                         {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
    const std::string path = writeScalpCache("square.abc", squares, 0.0, 1.0);
    GroomScene scene(sceneFile(path));
    const std::string expected = "scalp cache '" + path + "' has 4 points; the groom's scalp has 3";
    // The first failure must not leave the scene in a state where later requests pass: setTime,
    // scalpAt and the session's time hook each report the same mismatch.
    EXPECT_EQ(errorOf<AlembicError>([&] { scene.setTime(0.0); }), expected);
    EXPECT_EQ(errorOf<AlembicError>([&] { scene.scalpAt(1.0); }), expected);
    EXPECT_EQ(errorOf<AlembicError>([&] { scene.session().timeHook()(0.5); }), expected);
}

TEST(GroomScene, AnAnimatedCacheIsReadOnlyForANewTime) {
    const std::string path =
        writeScalpCache("animated.abc", {triangleAt(0), triangleAt(1), triangleAt(2)}, 0.0, 1.0);
    GroomScene scene(sceneFile(path));
    EXPECT_TRUE(scene.scalpCacheAnimated());

    const auto atOne = scene.scalpCacheAt(1.0);
    EXPECT_EQ(atOne->points(), triangleAt(1));
    EXPECT_EQ(atOne->topologyHash(), scene.file().scalp->topologyHash());
    // This compares pointers, so a second read giving equal points would fail it.
    EXPECT_EQ(scene.scalpCacheAt(1.0), atOne) << "the same time: the same scalp";
    EXPECT_EQ(scene.scalpAt(1.0), atOne) << "no named scalps: nothing joined";
    // 0.5 lies between the samples at 0 and 1 second, and the points are blended: z = 0.5.
    EXPECT_EQ(scene.scalpCacheAt(0.5)->points(), triangleAt(0.5f));

    // NaN is unequal even to itself, so it can't match the time held from the last read. The first
    // scalp stays referenced, so the second can't turn up at the same address by chance.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto first = scene.scalpCacheAt(nan);
    EXPECT_NE(scene.scalpCacheAt(nan), first) << "a NaN time reads again";

    scene.setTime(2.0);
    EXPECT_EQ(scene.session().groom().scalp, scene.scalpCacheAt(2.0));
    // The hook is the session's own way to move the scene in time. It has to replace the scalp of
    // time 2 that setTime left in the groom.
    EXPECT_TRUE(scene.session().timeHook()(1.0));
    EXPECT_EQ(scene.session().groom().scalp->points(), triangleAt(1));
}

TEST(GroomScene, AStaticCacheIsReadOnceAndJoinedOnce) {
    // A single frame makes the cache static, whatever start and step say.
    GroomFile file = sceneFile(writeScalpCache("static.abc", {triangleAt(3)}, 0.0, 1.0));
    auto ear =
        std::make_shared<ScalpMesh>(triangleAt(5), std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    file.scalps = {{"ear", ear}};
    GroomScene scene(std::move(file));
    EXPECT_FALSE(scene.scalpCacheAnimated());
    const auto base = scene.scalpCacheAt(0.0);
    EXPECT_EQ(base->points(), triangleAt(3));
    EXPECT_EQ(scene.scalpCacheAt(7.0), base);

    // A named scalp makes scalpAt differ from scalpCacheAt: the joined mesh has the cache's three
    // points and the ear's three. Both inputs are constant, so time 4 gets the same joined object.
    const auto joined = scene.scalpAt(0.0);
    EXPECT_NE(joined, base);
    EXPECT_EQ(joined->points().size(), 6u);
    EXPECT_EQ(scene.scalpAt(4.0), joined);
    // Three frames are asked for, but a scalp that doesn't move has no history to give.
    EXPECT_EQ(scene.scalpHistoryAt(1.0, 3, {}), nullptr);
    EXPECT_FALSE(scene.cacheTimeRange(nullptr, nullptr)) << "a static cache spans nothing";
}

TEST(GroomScene, WithoutAScalpCacheTheGroomsScalpServesEveryTime) {
    GroomScene scene(sceneFile());
    EXPECT_EQ(scene.scalpCacheAt(0.0), scene.file().scalp);
    // With no cache the file's own scalp object is handed out, not a copy of it.
    EXPECT_EQ(scene.scalpCacheAt(3.0), scene.file().scalp);
    EXPECT_EQ(scene.scalpHistoryAt(1.0, 2, {}), nullptr);
    EXPECT_NE(scene.session().pathResolver(), nullptr);
    scene.setTime(1.0);
    EXPECT_EQ(scene.session().groom().scalp, scene.file().scalp);
    EXPECT_EQ(scene.session().groom().scalpHistory, nullptr);
}

TEST(GroomScene, TheHistoryHoldsTheFramesBeforeTheTimeThenTheExtraFrames) {
    Frames frames;
    for (int k = 0; k < 10; ++k)
        frames.push_back(triangleAt(static_cast<float>(k)));
    // Frame k sits at k/24 seconds with z = k, so a height below is also a frame number.
    GroomScene scene(sceneFile(writeScalpCache("history.abc", frames, 0.0, 1.0 / 24.0)));
    EXPECT_EQ(scene.scalpHistoryAt(5.0 / 24.0, 0, {1.0}), nullptr) << "no frames wanted";

    const auto history = scene.scalpHistoryAt(5.0 / 24.0, 3, {1.0});
    ASSERT_NE(history, nullptr);
    EXPECT_DOUBLE_EQ(history->step, 1.0 / 24.0);
    ASSERT_EQ(history->frames.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(history->frames[i].size(), 3u);
        // For frame 5 the history runs backwards from the frame before: i = 0, 1, 2 hold z = 4, 3,
        // 2. The tolerance is there because 1/24 has no exact binary value.
        EXPECT_NEAR(history->frames[i][0].z, 4.0f - static_cast<float>(i), 1e-4f) << i;
    }
    // Extra frames are given as frame numbers and come after the regular ones: 1.0 gives z = 1, at
    // 1/24 seconds.
    EXPECT_NEAR(history->frames[3][0].z, 1.0f, 1e-4f) << "the extra frame";
    ASSERT_EQ(history->times.size(), 4u);
    EXPECT_DOUBLE_EQ(history->times[0], 4.0 / 24.0);
    EXPECT_DOUBLE_EQ(history->times[3], 1.0 / 24.0);
    EXPECT_EQ(scene.scalpHistoryAt(5.0 / 24.0, 3, {1.0}), history) << "nothing moved";
}

// "a" feeding Jiggle "j" (2 history frames) feeding the output "b"; Jiggle "k" (5) aside.
std::string jiggleGraph() {
    // "k" is not upstream of the output "b", so its need for five frames counts only when "k"
    // itself is viewed.
    return graphText(
        R"([{"name":"a","type":"SessionTestStrands"},{"name":"b","type":"SessionTestOffset"},
            {"name":"j","type":"Jiggle","params":{"history":2}},
            {"name":"k","type":"Jiggle","params":{"history":5}}])",
        R"([{"from":"a","to":"j","input":"strands"},{"from":"j","to":"b","input":"strands"},
            {"from":"a","to":"k","input":"strands"}])",
        "b");
}

TEST(GroomScene, TheSessionGetsTheHistoryItsGraphNeeds) {
    Frames frames;
    for (int k = 0; k < 10; ++k)
        frames.push_back(triangleAt(static_cast<float>(k)));
    GroomFile file = sceneFile(writeScalpCache("jiggle.abc", frames, 0.0, 1.0 / 24.0));
    file.graph = jiggleGraph();
    GroomScene scene(std::move(file));
    GroomSession& session = scene.session();
    EXPECT_EQ(session.scalpHistoryFrameCount(""), 2);
    EXPECT_EQ(session.scalpHistoryFrameCount("k"), 5) << "the viewed node needs more";
    // An unknown node name falls back to what the output needs and raises no error.
    EXPECT_EQ(session.scalpHistoryFrameCount("missing"), 2);
    EXPECT_TRUE(session.scalpHistoryExtraFrames(6.0, "k").empty()) << "no loops";

    scene.setTime(6.0 / 24.0);
    ASSERT_NE(session.groom().scalpHistory, nullptr);
    ASSERT_EQ(session.groom().scalpHistory->frames.size(), 2u);
    // From frame 6 the two history frames are 5 and 4, so index 1 has z = 4.
    EXPECT_NEAR(session.groom().scalpHistory->frames[1][0].z, 4.0f, 1e-4f);
    EvaluationRequest viewK;
    viewK.time = 6.0 / 24.0;
    viewK.viewNode = "k";
    // The time is the one already set, and just the viewed node differs. The history still has to
    // grow from two frames to five, so an unchanged time alone is no reason to keep it.
    scene.evaluate(viewK);
    EXPECT_EQ(session.groom().scalpHistory->frames.size(), 5u);

    // The frame count is taken from the live graph. Once that is dropped the count is 0, and the
    // next setTime clears the history instead of leaving the old one in the groom.
    session.dropGraphs(jiggleGraph(), "dropped");
    EXPECT_EQ(session.scalpHistoryFrameCount("k"), 0) << "no live graph";
    scene.setTime(7.0 / 24.0);
    EXPECT_EQ(session.groom().scalpHistory, nullptr);
}

TEST(GroomScene, TheTimeRangeIsTheUnionOfTheAnimatedCaches) {
    const std::string scalp =
        writeScalpCache("range.abc", {triangleAt(0), triangleAt(1)}, 1.0, 1.0);
    const std::string guides =
        writeCurves("range_guides.abc", {3, 4}, {guidesAt(0), guidesAt(1)}, 0.5, 1.0);
    // The scalp has samples at 1 and 2 seconds and the guides at 0.5 and 1.5, so together they
    // span 0.5 to 2. The last case has no cache and expects -7, the value set beforehand: outputs
    // are left alone when nothing is found.
    struct Case {
        bool scalp;
        bool guides;
        bool found;
        double start;
        double end;
    };
    for (const Case& c : {Case{true, true, true, 0.5, 2.0}, Case{true, false, true, 1.0, 2.0},
                          Case{false, true, true, 0.5, 1.5}, Case{false, false, false, -7, -7}}) {
        GroomFile file = sceneFile(c.scalp ? scalp : "");
        if (c.guides)
            file.guideCache.file = guides;
        GroomScene scene(std::move(file));
        double start = -7.0;
        double end = -7.0;
        EXPECT_EQ(scene.cacheTimeRange(&start, &end), c.found) << c.scalp << c.guides;
        EXPECT_EQ(start, c.start) << c.scalp << c.guides;
        EXPECT_EQ(end, c.end) << c.scalp << c.guides;
        // Either output may be null; the return value doesn't depend on it.
        EXPECT_EQ(scene.cacheTimeRange(nullptr, &end), c.found);
    }
}

TEST(GroomScene, EqualCacheGuidesKeepTheHeldObject) {
    GroomFile file = sceneFile();
    // Frames 0 and 1 hold equal curves and frame 2 differs. Moving to time 1 must therefore keep
    // the held pointer, and moving to time 2 must replace it.
    file.guideCache.file =
        writeCurves("guides.abc", {3, 4}, {guidesAt(0), guidesAt(0), guidesAt(2)}, 0.0, 1.0);
    GroomScene scene(std::move(file));
    scene.setTime(0.0);
    const auto held = scene.session().groom().cacheGuides;
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->guides.size(), 2u);
    EXPECT_EQ(held->guides[1].id, 4u);
    // The curves lie one after another in the sample, two points each, so guide 1 takes points 2
    // and 3.
    EXPECT_EQ(held->guides[1].points, (std::vector<Vec3f>{{1, 0, 0}, {1, 0, 1}}));

    scene.setTime(1.0);
    EXPECT_EQ(scene.session().groom().cacheGuides, held) << "the same curves";
    scene.setTime(2.0);
    ASSERT_NE(scene.session().groom().cacheGuides, held);
    EXPECT_EQ(scene.session().groom().cacheGuides->guides[0].points,
              (std::vector<Vec3f>{{0, 0, 2}, {0, 0, 3}}));
}

TEST(GroomScene, OnlySimulationCachesWithAFileAreRead) {
    GroomFile file = sceneFile();
    const std::string bake = writeCurves("bake.abc", {1}, {{{0, 0, 0}, {0, 0, 1}}}, 0.0, 1.0);
    file.simCaches["baked"] = {bake, "", 42, bake, bake};
    // An entry with no file is normal and must not fail the construction; the session just has no
    // baked simulation of that name.
    file.simCaches["unbaked"] = {};
    GroomScene scene(std::move(file));
    EXPECT_EQ(scene.session().bakedSimulation("unbaked"), nullptr);
    const auto baked = scene.session().bakedSimulation("baked");
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(baked->path, bake);
    EXPECT_EQ(baked->key, 42u);
}

TEST(GroomScene, EvaluatingAtATimeRethrowsTheEvaluationsError) {
    GroomScene good(sceneFile());
    const EvaluationResult& result = good.evaluateAt(0.0, 1.0f);
    ASSERT_NE(result.strands, nullptr);
    EXPECT_EQ(result.strands->strandCount(), 2u);

    GroomFile failing = sceneFile();
    // The same failing graph is run both ways: evaluateAt throws the operator's error, while
    // evaluate returns a result with null strands that the caller has to check.
    failing.graph = chainText(R"({"fail":"std"})");
    GroomScene bad(std::move(failing));
    EXPECT_EQ(errorOf<std::runtime_error>([&] { bad.evaluateAt(0.0, 1.0f); }), "strands failed");
    EXPECT_EQ(bad.evaluate({}).strands, nullptr) << "evaluate returns the failed result";
}

} // namespace
} // namespace velloran
