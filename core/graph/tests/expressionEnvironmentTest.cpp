/*
 * Checks expressionEnvironment, which turns an EvalContext into a time, a frame and a resolveMap
 * function that looks up a map by name. The tests fill GraphInputs with a scalp, guides, a
 * hierarchy or a map catalogue, build the environment and ask it for names. Sources are tried in a
 * fixed order, and a map that was found is shared as one object per name. An unknown name gives
 * null, while a known map that cannot be built throws ExpressionError. The last two tests call
 * resolveMap from many threads at once.
 */
#include "graph/expressionEnvironment.h"

#include "expression/ExpressionError.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogValue.h"
#include "graph/tests/mapFixtures.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/frameRate.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velloran {
namespace {

std::shared_ptr<const GuideSet> guidesWith(const std::string& layer, float value,
                                           std::size_t count = 1) {
    auto guides = std::make_shared<GuideSet>();
    for (std::size_t i = 0; i < count; ++i) {
        // The guides lie on a grid 1000 wide: index 1500 gives x = 0.5 and, by integer division, y
        // = 0.001. Ids are the index plus one, so they start at 1.
        const float x = static_cast<float>(i % 1000) / 1000.0f;
        const float y = static_cast<float>(i / 1000) / 1000.0f;
        Guide& guide = guides->addGuide(i + 1, {{x, y, 0}, {x, y, 1}});
        guide.root = {0, 0.0f, 0.0f};
        if (!layer.empty())
            guide.attributes[layer] = value;
    }
    return guides;
}

std::shared_ptr<const GuideHierarchy> hierarchyWith(const std::string& layer, float value) {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    hierarchy->groups.push_back({});
    hierarchy->groups[0].id = 1;
    HierarchyGuide guide;
    guide.id = 1;
    guide.group = 1;
    guide.points = {{0, 0, 0}, {0, 0, 1}};
    guide.attributes[layer] = value;
    hierarchy->guides.push_back(guide);
    // The group and the guide are pushed straight into the vectors, so the index is rebuilt once
    // both are in.
    hierarchy->rebuildIndex();
    return hierarchy;
}

// The context points at the inputs member of the same object. A copy's context would still point
// at the first object's inputs, so a test keeps its Inputs in place while the context is in use.
struct Inputs {
    GraphInputs inputs;
    EvalContext context;
    Inputs() { context.inputs = &inputs; }
    void catalogue(std::map<std::string, MapCatalogEntry> entries) {
        auto value = std::make_shared<MapCatalogValue>();
        value->entries = std::move(entries);
        inputs.set("maps", std::shared_ptr<const MapCatalogValue>(value), 3);
    }
};

// An empty result means that no ExpressionError was thrown, whether the map was found or null.
// Exceptions of other types pass through and fail the test.
std::string resolveError(const ExpressionEnvironment& environment, const std::string& name) {
    try {
        environment.resolveMap(name);
    } catch (const ExpressionError& e) {
        return e.what();
    }
    return "";
}

TEST(ExpressionEnvironment, TakesTheTimeAndItsFrame) {
    EvalContext context;
    context.time = 2.5;
    context.framesPerSecond = 30000.0 / 1001.0;
    const ExpressionEnvironment environment = expressionEnvironment(context);
    EXPECT_EQ(environment.time, 2.5);
    EXPECT_EQ(environment.frame, secondsToFrames(2.5, context.framesPerSecond));
    // A context without inputs still gets a resolveMap that can be called; it answers null for a
    // name instead of throwing.
    ASSERT_TRUE(environment.resolveMap);
    EXPECT_EQ(environment.resolveMap("anything"), nullptr);
}

TEST(ExpressionEnvironment, ResolvesCatalogueMapsBeforeColourSetsBeforeGuideLayers) {
    Inputs in;
    const auto scalp = testkit::uvScalp();
    scalp->setColorSet("g", std::vector<ScalpMesh::Color>(6, {0.25f, 0, 0, 1}));
    in.inputs.set("scalp", std::shared_ptr<const ScalpMesh>(scalp), 1);
    in.inputs.set("guides", guidesWith("g", 1.0f), 2);
    in.catalogue({{"c", {"vertices", "", 1}}});
    // This layer competes with the catalogue's "c". The layer holds 0.5 and the vertex map's
    // channel 1 reads 1.0, so the value tells which source answered.
    const auto guidesOnly = guidesWith("c", 0.5f);
    in.inputs.set("guides", guidesOnly, 2);
    const ExpressionEnvironment catalogued = expressionEnvironment(in.context);
    const auto c = catalogued.resolveMap("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value({0, 0.2f, 0.2f}, 1), 1.0f) << "the vertex map's green, not the layer";

    // With no catalogue, the colour set "g" with red 0.25 competes with the guide layer "g" of
    // 1.0.
    Inputs uncatalogued;
    uncatalogued.inputs.set("scalp", std::shared_ptr<const ScalpMesh>(scalp), 1);
    uncatalogued.inputs.set("guides", guidesWith("g", 1.0f), 2);
    const ExpressionEnvironment environment = expressionEnvironment(uncatalogued.context);
    const auto g = environment.resolveMap("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->value({0, 0.2f, 0.2f}, 0), 0.25f) << "the colour set wins over the layer";
    EXPECT_EQ(environment.resolveMap("g"), g) << "one object per name";
    // Channels out of range go to the nearest valid one: 7 reads like 4, and -1 like 0.
    EXPECT_EQ(g->value({0, 0.2f, 0.2f}, 7), g->value({0, 0.2f, 0.2f}, 4)) << "7: luminance";
    EXPECT_EQ(g->value({0, 0.2f, 0.2f}, -1), 0.25f) << "-1: red";
}

TEST(ExpressionEnvironment, FindsALayerOnTheDeepestLevelAndRemembersMisses) {
    Inputs in;
    in.inputs.set("scalp", std::shared_ptr<const ScalpMesh>(testkit::uvScalp()), 1);
    // The guides carry only "other", so "deep" can come from the hierarchy alone, and 0.75 is the
    // value stored there.
    in.inputs.set("guides", guidesWith("other", 1.0f), 2);
    in.inputs.set("hierarchy", hierarchyWith("deep", 0.75f), 4);
    const ExpressionEnvironment environment = expressionEnvironment(in.context);
    const auto deep = environment.resolveMap("deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->value({0, 0.1f, 0.1f}, 0), 0.75f);
    EXPECT_EQ(environment.resolveMap("nothing"), nullptr);
    // The second lookup meets a name already known to be missing and must still give null, not an
    // error.
    EXPECT_EQ(environment.resolveMap("nothing"), nullptr);
}

TEST(ExpressionEnvironment, MapsThatCannotBeBuiltFailWithTheirNameAndAreNotRemembered) {
    Inputs in;
    in.inputs.set("scalp", std::shared_ptr<const ScalpMesh>(testkit::uvScalp()), 1);
    // The three entries fail for different reasons: "m" has no image path, "v" is a vertex map
    // that does not fit the scalp, and "t" names a file that does not exist.
    in.catalogue({{"m", {"texture", "", 1}},
                  {"v", {"vertices", "", 1}},
                  {"t", {"texture", "/nowhere/velloran-missing.png", 1}}});
    const ExpressionEnvironment environment = expressionEnvironment(in.context);
    EXPECT_EQ(resolveError(environment, "m"), "map (\"m\"): the texture map has no image file yet");
    EXPECT_EQ(resolveError(environment, "v"),
              "map (\"v\"): the vertex map does not fit this scalp");
    const std::string failed = resolveError(environment, "t");
    EXPECT_EQ(failed, "map (\"t\"): param 'map': cannot read '/nowhere/velloran-missing.png': file "
                      "not found");
    EXPECT_EQ(resolveError(environment, "t"), failed) << "tried again, not remembered";
}

TEST(ConcurrentExpressionEnvironment, ManyThreadsShareOneMapObject) {
    Inputs in;
    in.inputs.set("scalp", std::shared_ptr<const ScalpMesh>(testkit::uvScalp()), 1);
    const ExpressionEnvironment environment = expressionEnvironment(in.context);
    // The vector has its full size before the threads start and each thread writes its own
    // element, so no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    std::vector<std::shared_ptr<const ExpressionMap>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] { seen[t] = environment.resolveMap("c"); });
    // Joining comes before the assertion: a failed ASSERT_NE leaves the test at once, and
    // destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const auto& map : seen)
        EXPECT_EQ(map, seen[0]);
}

// The layer is first asked for inside the loop, so it is built while other iterations may want the
// same name. A deadlock would show as a test that never ends, and a null handed out meanwhile as a
// count below 100000.
TEST(ConcurrentExpressionEnvironment, ALargeLayerResolvedInsideAParallelLoopEnds) {
    Inputs in;
    in.inputs.set("scalp", std::shared_ptr<const ScalpMesh>(testkit::uvScalp()), 1);
    in.inputs.set("guides", guidesWith("big", 0.5f, 20000), 2);
    const ExpressionEnvironment environment = expressionEnvironment(in.context);
    // The loop body may add from several threads at once, so the counter is atomic.
    std::atomic<int> found{0};
    parallelFor(
        0, 100000,
        [&](std::size_t) {
            if (environment.resolveMap("big"))
                ++found;
        },
        64);
    EXPECT_EQ(found.load(), 100000);
}

} // namespace
} // namespace velloran
