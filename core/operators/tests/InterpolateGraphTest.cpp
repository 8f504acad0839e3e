// Interpolate inside the graph it grows in: Scalp -> Scatter -> Interpolate (with Guides and the
// scalp) -> Length -> Output, as the default graph wires them, over a scalp with a bump the guides
// cut into and a tube guide among the related guides.
#include "bumpScalp.h"
#include "graph/EvalContext.h"
#include "graph/Graph.h"
#include "graph/GraphInputs.h"
#include "graph/ParamSet.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace velloran {
namespace {

using optest::bumpScalp;
using optest::lowestHeight;
using optest::ThreadCountScope;

// A 5 x 5 grid of guides leaning over toward +x at a height that cuts the bump; with `bend`
// the guide nearest the bump's foot leans farther.
std::shared_ptr<GuideSet> leaningGuides(const ScalpMesh& scalp, float bend = 0.0f) {
    auto guides = std::make_shared<GuideSet>();
    uint64_t id = 1;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const float x = -4.0f + 2.0f * float(i);
            const float y = -4.0f + 2.0f * float(j);
            const Vec3f root{x, y, optest::bumpHeight(x, y)};
            // Ids run row by row from 1, so id 12 is j = 2, i = 1, rooted at x = -2, y = 0. With
            // bend 0.5 its lean is 1.5 and its tip ends 2.25 along x from the root instead of 1.5;
            // with bend 0 all 25 grid guides have the same shape.
            const float lean = id == 12 ? 1.0f + bend : 1.0f;
            guides->addGuide(id++,
                             {root, root + Vec3f{0.3f, 0, 0.3f}, root + Vec3f{0.9f * lean, 0, 0.4f},
                              root + Vec3f{1.5f * lean, 0, 0.3f}});
        }
    // The tube guide is rooted at y = 3, between the grid rows at y = 2 and y = 4, and its id 900
    // stays clear of the grid's 1 to 25.
    auto tube = std::make_shared<std::vector<Guide>>(1);
    Guide& t = tube->front();
    t.id = 900;
    t.points = {{-2, 3, 0}, {-2, 3, 0.5f}, {-2, 3.3f, 1.0f}};
    t.hasTube = true;
    t.tube.width = {0.4f, 0.3f};
    t.level = 1;
    guides->relatedGuides = tube;
    guides->attachToScalp(scalp);
    return guides;
}

// The scalp is initialized before the constructor body runs, which needs it to root the guides.
// Two node ids are kept: output to evaluate from, and interpolate to look up how that node ran.
struct GrowGraph {
    std::shared_ptr<const ScalpMesh> scalp = bumpScalp();
    GraphInputs inputs;
    Graph graph;
    uint32_t interpolate = 0;
    uint32_t output = 0;

    explicit GrowGraph(bool fillTubes, bool keepClearance = true) {
        inputs.set("scalp", PortValue{scalp}, 1);
        inputs.set("guides", PortValue{leaningGuides(*scalp)}, 1);
        const uint32_t scalpNode = graph.addNode("Scalp");
        const uint32_t guides = graph.addNode("Guides");
        const uint32_t scatter = graph.addNode("Scatter");
        graph.nodeOperator(scatter).params().set("density", 12.0);
        interpolate = graph.addNode("Interpolate");
        ParamSet& params = graph.nodeOperator(interpolate).params();
        params.set("fillTubes", fillTubes);
        params.set("keepClearance", keepClearance);
        const uint32_t length = graph.addNode("Length");
        graph.nodeOperator(length).params().set("keep", 0.8);
        output = graph.addNode("Output");
        // The last argument is the input port: on Interpolate, 0 takes the strands, 1 the guides
        // and 2 the scalp.
        graph.connect(scalpNode, scatter, 0);
        graph.connect(scatter, interpolate, 0);
        graph.connect(guides, interpolate, 1);
        graph.connect(scalpNode, interpolate, 2);
        graph.connect(interpolate, length, 0);
        graph.connect(length, output, 0);
    }

    // The context is new for each call and borrows the inputs, so anything a second call reuses
    // from the first is held by the graph.
    std::shared_ptr<const StrandSet> grow() {
        EvalContext context;
        context.inputs = &inputs;
        return graph.evaluateStrands(output, context);
    }
};

TEST(InterpolateGraphTest, GrowsGuideShapedStrandsInTubesAndClearOfTheSkinAtAnyThreadCount) {
    std::shared_ptr<const StrandSet> grown[2];
    const std::size_t threads[2] = {1, 0};
    for (int t = 0; t < 2; ++t) {
        const ThreadCountScope scope(threads[t]);
        // A new graph for each thread count makes both results full runs, so equal hashes show
        // that the thread count changed nothing.
        GrowGraph g(true);
        grown[t] = g.grow();
        ASSERT_TRUE(grown[t]);
    }
    const StrandSet& strands = *grown[0];
    ASSERT_GT(strands.strandCount(), 500u);
    EXPECT_EQ(grown[0]->contentHash(), grown[1]->contentHash());

    const std::vector<float>* tubeIds = strands.strandChannel("tubeId");
    ASSERT_TRUE(tubeIds);
    // A negative tubeId marks a strand that rides no tube.
    const auto inTube =
        std::count_if(tubeIds->begin(), tubeIds->end(), [](float id) { return id >= 0.0f; });
    EXPECT_GT(inTube, 0);
    EXPECT_LT(inTube, int64_t(strands.strandCount()) / 4);
    // Outside the tube the strands lean over toward +x as the guides do (Length keeps 0.8).
    int64_t leaning = 0;
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        const Vec3f* p = strands.strandPoints(i);
        const Vec3f tip = p[strands.strandPointCount(i) - 1];
        // Along straight lines a guide is about 1.64 long, and 0.8 of that ends about 1.18 along x
        // from the root. The threshold of 0.6 leaves room for what blending, smoothing and lifting
        // do to the tip.
        leaning += (*tubeIds)[i] < 0.0f && tip.x - p[0].x > 0.6f ? 1 : 0;
    }
    EXPECT_GT(leaning, (int64_t(strands.strandCount()) - inTube) * 9 / 10);

    EXPECT_GT(lowestHeight(*bumpScalp(), strands), -0.004f)
        << "kept clear of the skin, within the distance field's accuracy";
    // The control for the check above: the same guides with keepClearance off must sink in, or
    // staying clear would prove nothing.
    GrowGraph through(true, false);
    EXPECT_LT(lowestHeight(*through.scalp, *through.grow()), -0.1f)
        << "without clearance the guides' shapes cut the bump";
}

TEST(InterpolateGraphTest, SculptingOneGuideRunsIncrementallyAndMatchesAFullRun) {
    GrowGraph g(false);
    ASSERT_TRUE(g.grow());
    g.inputs.set("guides", PortValue{leaningGuides(*g.scalp, 0.5f)}, 2);
    const auto sculpted = g.grow();
    ASSERT_TRUE(sculpted);
    const std::string& kind = g.graph.runKinds[g.interpolate];
    // Searching backward from position 0 can match only at the start, so this is a prefix test;
    // the text after it varies with the run.
    EXPECT_EQ(kind.rfind("incremental", 0), 0u) << kind;
    EXPECT_NE(kind, "incremental 0") << "the strands bound to the sculpted guide change";

    // This graph gets the bent guides before its first grow, so it has no earlier result to build
    // on and gives the full run to compare with.
    GrowGraph fresh(false);
    fresh.inputs.set("guides", PortValue{leaningGuides(*fresh.scalp, 0.5f)}, 2);
    EXPECT_EQ(sculpted->contentHash(), fresh.grow()->contentHash());
}

} // namespace
} // namespace velloran
