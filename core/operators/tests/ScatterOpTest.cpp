/*
 * Runs the Scatter operator on flat scalps and checks its strands, its warnings and errors, and
 * what it keeps between evaluations. Ids tie the tests together: a strand keeps its id while
 * randomness and preview density change, so runs can be matched by id as well as by content hash.
 * A thinned run reports itself through the _preview channel, previewThinned and previewCount,
 * which are checked against the strands. An operator is reused where its caches are the subject,
 * and made anew where a cached placement would hide a difference.
 */
#include "operators/scatter/ScatterOp.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"
#include "operatorFixtures.h"
#include "scatterFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace velloran {
namespace {

using optest::flatScalp;
using optest::makeOperator;
using optest::scatterOn;
using optest::thrownMessage;

// Gives access to previewThinned, previewCount and workCounts, which the Operator interface does
// not offer here. Casting to a reference throws std::bad_cast for another operator, so a mix-up
// ends the test instead of yielding a null pointer.
ScatterOp& asScatter(Operator& op) { return dynamic_cast<ScatterOp&>(op); }

// Ids, roots and points bit for bit.
uint64_t strandsHash(const StrandSet& strands) { return strands.contentHash(); }

// The ids stay in strand order, so comparing two of these lists also compares the order of the
// strands.
std::vector<uint64_t> idsOf(const StrandSet& strands) { return strands.ids.get(); }

// The ids of the strands the viewport draws.
std::vector<uint64_t> drawnIds(const StrandSet& strands) {
    // Without the channel nothing was hidden and every id counts as drawn. With it, a mark of 2
    // means hidden and 1 means drawn, so 1.5 separates them without an exact float comparison.
    const std::vector<float>* marks = strands.strandChannel("_preview");
    std::vector<uint64_t> ids;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (!marks || (*marks)[i] < 1.5f)
            ids.push_back(strands.ids.get()[i]);
    return ids;
}

TEST(ScatterOp, RegistersWithItsInfoPortsAndParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Scatter");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "grow");
    EXPECT_EQ(info->description, "Roots over the scalp: how many hairs, and where.");
    EXPECT_EQ(info->keywords, "density count roots number hairs");
    EXPECT_EQ(info->label, "");
    EXPECT_FALSE(info->hidden);
    const auto op = makeOperator("Scatter");
    EXPECT_EQ(op->role(), "grow");
    // An operator that has not evaluated yet reports state. After a run that thinned nothing it
    // reports none, and after one thinned by a point budget it reports state again; later tests
    // check both.
    EXPECT_TRUE(op->holdsState());
    const std::vector<Port> ins = op->inputs();
    ASSERT_EQ(ins.size(), 2u);
    EXPECT_EQ(ins[0].name, "scalp");
    EXPECT_EQ(ins[0].type, PortType::Mesh);
    EXPECT_FALSE(ins[0].optional);
    EXPECT_EQ(ins[1].name, "guides");
    EXPECT_EQ(ins[1].type, PortType::Guides);
    EXPECT_TRUE(ins[1].optional);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Strands);

    // These rules tie rows to the layout parameter: randomness shows with the random layout, and
    // the rows, columns and jitter of the grid show with uvGrid.
    const ParamRule random{"layout", {"random"}};
    const ParamRule grid{"layout", {"uvGrid"}};
    optest::expectParamSpecs(
        "Scatter",
        {
            {"density",
             80.0,
             "Strands per unit area (mappable: texture, color set, expression, guide layer)",
             "density",
             0.0,
             {},
             0.0,
             2000.0},
            {.name = "seed", .defaultValue = 0LL, .description = "Random seed", .advanced = true},
            {"length",
             1.0,
             "Length of the straight strands grown along the scalp's normal. An Interpolate "
             "after it gives the strands the guides' shapes and lengths, so with guides this "
             "shows only where no guide reaches; to make hair longer or shorter, brush the "
             "guides or trim with the Length node",
             "length",
             {},
             {},
             0.0,
             10.0},
            {.name = "randomness",
             .defaultValue = 1.0,
             .description =
                 "How random the roots are: 0 evenly spread (blue noise), 1 at random (white "
                 "noise); in between each root moves smoothly from its even spot to its random "
                 "one, past 1 on beyond it (more clumps and gaps), up to 2. The same strands at "
                 "every value",
             .unit = "fraction",
             .hardMin = 0.0,
             .hardMax = 2.0,
             .softMin = 0.0,
             .softMax = 1.0,
             .showRule = random},
            {.name = "layout",
             .defaultValue = std::string("random"),
             .description = "random: roots at random (randomness 0 spreads them evenly); uvGrid: "
                            "one per cell of a grid over the scalp's UVs (rows x columns; "
                            "density maps thin it)",
             .choices = {"random", "uvGrid"}},
            {.name = "gridRows",
             .defaultValue = 100LL,
             .description = "uvGrid: rows of the grid, along V",
             .hardMin = 1.0,
             .hardMax = 20000.0,
             .softMin = 1.0,
             .softMax = 1000.0,
             .showRule = grid},
            {.name = "gridColumns",
             .defaultValue = 100LL,
             .description = "uvGrid: columns of the grid, along U",
             .hardMin = 1.0,
             .hardMax = 20000.0,
             .softMin = 1.0,
             .softMax = 1000.0,
             .showRule = grid},
            {.name = "gridRandom",
             .defaultValue = 0.0,
             .description = "uvGrid: each root moved at random up to this share of its cell",
             .unit = "fraction",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .showRule = grid},
            {.name = "previewAll",
             .defaultValue = false,
             .description =
                 "Every root in the viewport too, whatever the groom's preview density: for a "
                 "few big pieces (feather shafts, scales, instances) that a thinned preview "
                 "would leave bald",
             .animatable = false},
            {.name = "guideRadius",
             .defaultValue = 0.0,
             .description = "Only within this distance of a guide's root (the guides input): "
                            "fur along drawn guides, a patch, a stripe. 0, or nothing connected "
                            "to guides: the whole scalp",
             .unit = "length",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 5.0,
             .advanced = true,
             .animatable = false},
            {.name = "tubeMargin",
             .defaultValue = 0.0,
             .description =
                 "With guideRadius: guides whose tube has a shape keep the roots on their "
                 "tube's root footprint (its outline laid on the scalp) instead of a disc, and "
                 "within this share of the tube's half-width round it (as Interpolate's "
                 "tubeBlend measures)",
             .unit = "fraction",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 1.0,
             .advanced = true,
             .animatable = false},
        });
}

TEST(ScatterOp, GrowsStraightStrandsAlongTheNormalAndNothingWithoutAScalp) {
    const auto op = makeOperator("Scatter", {{"length", 2.0}});
    // A null scalp and a mesh without triangles both give an empty strand set, not an error and
    // not a null result.
    EXPECT_EQ(scatterOn(*op, nullptr)->strandCount(), 0u);
    EXPECT_EQ(scatterOn(*op, std::make_shared<const ScalpMesh>())->strandCount(), 0u);

    const auto scalp = flatScalp(2, 1.0f);
    const auto strands = scatterOn(*op, scalp);
    // 80 per unit area on average.
    EXPECT_GT(strands->strandCount(), 50u);
    EXPECT_LT(strands->strandCount(), 110u);
    // The channel is absent, not filled with ones, when the preview is not thinned. Readers have
    // to handle null, as drawnIds does.
    EXPECT_EQ(strands->strandChannel("_preview"), nullptr);
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        // Nine points are the eight segments grown when the context asks for no resolution. With
        // length 2 the points rise in steps of 0.25, so the fifth (j = 4) sits at z = 1.
        ASSERT_EQ(strands->strandPointCount(i), 9u);
        const StrandRoot root = strands->roots.get()[i];
        const Vec3f base = scalp->positionAt(root);
        const Vec3f* points = strands->strandPoints(i);
        for (uint64_t j = 0; j < 9; ++j) {
            // The normal of the flat scalp points along z, so x and y must equal the root's
            // position exactly and only z needs a tolerance.
            EXPECT_EQ(points[j].x, base.x);
            EXPECT_EQ(points[j].y, base.y);
            EXPECT_FLOAT_EQ(points[j].z, 2.0f * static_cast<float>(j) / 8.0f);
        }
    }
    EXPECT_FALSE(op->holdsState());
}

TEST(ScatterOp, GrowsTheContextsResolutionClampedAndKeysIt) {
    const auto op = makeOperator("Scatter");
    const auto scalp = flatScalp(1, 1.0f);
    struct Case {
        int32_t segments;
        uint64_t points;
    };
    std::set<uint64_t> keys;
    // 0 stands for the default of 8 segments, and 300 is clamped to 256, so the five contexts come
    // down to 8, 3 and 256 segments.
    for (const Case& c : {Case{0, 9}, Case{8, 9}, Case{3, 4}, Case{256, 257}, Case{300, 257}}) {
        EvalContext context;
        context.segments = c.segments;
        const auto strands = scatterOn(*op, scalp, nullptr, &context);
        ASSERT_GT(strands->strandCount(), 0u);
        EXPECT_EQ(strands->strandPointCount(0), c.points) << c.segments;
        keys.insert(op->contextHash(context));
    }
    // The key is built from the resolution actually grown, not from the one asked for. Otherwise 0
    // and 8, or 256 and 300, would be cached apart although their strands are the same.
    EXPECT_EQ(keys.size(), 3u);
}

TEST(ScatterOp, GivesBitIdenticalStrandsAtOneAndAllThreads) {
    const auto scalp = flatScalp(6, 4.0f);
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(1, {{2.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 1.0f}});
    guides->attachToScalp(*scalp);
    struct Case {
        const char* what;
        std::vector<optest::Setting> settings;
        float previewDensity = 1.0f;
        bool boundField = false;
    };
    const Case cases[] = {
        {"randomness 1", {{"density", 150.0}}},
        {"randomness 0", {{"density", 150.0}, {"randomness", 0.0}}},
        {"randomness 0.5", {{"density", 150.0}, {"randomness", 0.5}}},
        {"uvGrid",
         {{"layout", std::string("uvGrid")},
          {"gridRows", 60LL},
          {"gridColumns", 70LL},
          {"gridRandom", 0.5}}},
        {"bound density", {{"density", 150.0}, {"randomness", 0.5}}, 1.0f, true},
        {"guideRadius", {{"density", 300.0}, {"randomness", 0.0}, {"guideRadius", 1.5}}},
        {"thinned preview", {{"density", 600.0}}, 0.3f},
    };
    for (const Case& c : cases) {
        uint64_t hashes[2] = {};
        uint64_t counts[2] = {};
        for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
            const optest::ThreadCountScope scope(threads);
            // The operator is made inside the thread loop on purpose. One kept from the first pass
            // could answer the second from its cached placement, and the comparison would then say
            // nothing about the thread count.
            auto op = makeOperator("Scatter", c.settings);
            if (c.boundField)
                op->params().setField("density",
                                      std::make_shared<optest::TriangleParityField>(1.0f, 0.4f));
            EvalContext context;
            context.density = c.previewDensity;
            const auto strands = scatterOn(*op, scalp, guides, &context);
            hashes[threads == 1 ? 0 : 1] = strandsHash(*strands);
            counts[threads == 1 ? 0 : 1] = strands->strandCount();
        }
        // Few or no strands would match at any thread count, so the count must be large enough for
        // the work to be worth splitting. For density 150 on this scalp of area 16 about 2400 are
        // expected.
        EXPECT_GT(counts[0], 1000u) << c.what;
        EXPECT_EQ(counts[0], counts[1]) << c.what;
        EXPECT_EQ(hashes[0], hashes[1]) << c.what;
    }
}

TEST(ScatterOp, KeepsItsIdsAtEveryPreviewDensityAndRandomness) {
    const auto scalp = flatScalp(4, 3.0f);
    std::vector<uint64_t> reference;
    for (const double randomness : {1.0, 0.0, 0.5, 2.0}) {
        const auto op = makeOperator("Scatter", {{"density", 200.0}, {"randomness", randomness}});
        const auto full = scatterOn(*op, scalp);
        // The first pass, at randomness 1, sets the reference. The later ones must give the same
        // ids in the same order, even though their roots lie elsewhere.
        if (reference.empty())
            reference = idsOf(*full);
        EXPECT_EQ(idsOf(*full), reference) << randomness;
        std::vector<uint64_t> kept[2];
        int slot = 0;
        for (const float previewDensity : {0.2f, 0.5f}) {
            EvalContext context;
            context.density = previewDensity;
            const auto part = scatterOn(*op, scalp, nullptr, &context);
            kept[slot++] = drawnIds(*part);
            // A root's spot depends on the randomness, not on the preview density.
            for (uint64_t i = 0; i < part->strandCount(); ++i) {
                // Strands are looked up by id because a thinned set may leave some out, so that
                // index i in it need not be index i in the full set. The reference has the order
                // of the full set, which makes the position found valid for its roots.
                const auto at = std::find(reference.begin(), reference.end(), part->ids.get()[i]);
                ASSERT_NE(at, reference.end());
                EXPECT_EQ(part->roots.get()[i],
                          full->roots.get()[static_cast<std::size_t>(at - reference.begin())]);
            }
        }
        // The strands drawn at 0.2 must be a subset of those drawn at 0.5. Raising the preview
        // density then adds hairs but does not swap any that are already visible.
        const std::set<uint64_t> atHalf(kept[1].begin(), kept[1].end());
        for (const uint64_t id : kept[0])
            EXPECT_EQ(atHalf.count(id), 1u) << randomness;
        EXPECT_LT(kept[0].size(), kept[1].size());
    }
    // "grid" is not among the declared choices, random and uvGrid. It must still evaluate, and
    // give the same ids as an operator with default settings.
    const auto grid = makeOperator("Scatter", {{"layout", std::string("grid")}});
    EXPECT_EQ(idsOf(*scatterOn(*grid, scalp)), idsOf(*scatterOn(*makeOperator("Scatter"), scalp)))
        << "\"grid\" is the random layout";
}

TEST(ScatterOp, ReportsEveryLimitBeforePlacing) {
    // Two triangles of area 1e6 together.
    const auto large = flatScalp(1, 1000.0f);
    const auto noUvs = flatScalp(1, 1000.0f, false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<optest::Setting> settings;
        float previewDensity;
        std::string message;
        std::string warning = {};
        bool withUvs = true;
    };
    const std::string heavy20 =
        "20.0M strands: heavy (a human head has about 0.1-0.15M); renders, exports and a full "
        "preview hold every one. Lower the density, or thin it with a density map";
    // The numbers follow from the area of 1e6. Density 20 makes 20M strands, of which half are
    // previewed: 10M x 9 points = 90M. Density 50 makes exactly 50M strands, which passes the
    // strand limit but gives 450M points. Density 50.0001 makes 50,000,100 strands and the grid
    // 10000 x 5001 = 50,010,000, both over the limit. Cases without a warning fail before the
    // heavy-count message is sent.
    const Case cases[] = {
        {"preview points",
         {{"density", 20.0}},
         0.5f,
         "Scatter: the preview would have 90M points (10000k strands x 9): lower the preview "
         "density, density or the Resample's segments",
         heavy20},
        {"memory",
         {{"density", 50.0}},
         1.0f,
         "Scatter: 450M points (strands x 9) is more than memory holds: lower the density or "
         "the Resample's segments",
         "50.0M strands: heavy (a human head has about 0.1-0.15M); renders, exports and a full "
         "preview hold every one. Lower the density, or thin it with a density map"},
        {"strands",
         {{"density", 50.0001}},
         1.0f,
         "Scatter: density would create more than 50M strands"},
        {"grid strands",
         {{"layout", std::string("uvGrid")}, {"gridRows", 10000LL}, {"gridColumns", 5001LL}},
         1.0f,
         "Scatter: the grid would create more than 50M strands"},
        {"grid UVs",
         {{"layout", std::string("uvGrid")}},
         1.0f,
         "Scatter: the uvGrid layout needs the scalp's UVs",
         {},
         false},
        {"guides",
         {{"guideRadius", 0.5}},
         1.0f,
         "Scatter: guideRadius needs guides on the guides input (a Guides node)"},
        {"not finite",
         {{"density", nan}},
         1.0f,
         "Scatter: the density (or the scalp's area) is not a finite number"},
    };
    for (const Case& c : cases) {
        const auto op = makeOperator("Scatter", c.settings);
        EvalContext context;
        context.density = c.previewDensity;
        // The scope has to exist before the evaluation to collect its warnings. They are still
        // there after the throw, so a case can expect both a warning and an error.
        const MessageScope scope(context);
        EXPECT_EQ(
            thrownMessage([&] { scatterOn(*op, c.withUvs ? large : noUvs, nullptr, &context); }),
            c.message)
            << c.what;
        const std::vector<std::string> warned = scope.messages();
        EXPECT_EQ(warned, c.warning.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.warning})
            << c.what;
    }
    // Up to 5e7 passes the strand limit; the grid's warning names rows and columns.
    const auto grid = makeOperator(
        "Scatter",
        {{"layout", std::string("uvGrid")}, {"gridRows", 2000LL}, {"gridColumns", 1500LL}});
    EvalContext context;
    // 2000 x 1500 cells make 3M strands, enough for the warning. A hundredth of them at 9 points
    // each is about 270,000 points, still more than the budget of 1e5, so the budget thins the
    // preview further instead of raising an error.
    context.density = 0.01f;
    context.pointBudget = 1e5;
    const MessageScope scope(context);
    EXPECT_NO_THROW(scatterOn(*grid, large, nullptr, &context));
    EXPECT_EQ(scope.messages(),
              std::vector<std::string>{
                  "3.0M strands: heavy (a human head has about 0.1-0.15M); renders, exports and "
                  "a full preview hold every one. Lower the grid's rows and columns, or thin it "
                  "with a density map"});
    EXPECT_EQ(asScatter(*grid).previewThinned(), 1);
    EXPECT_TRUE(grid->holdsState());
}

TEST(ScatterOp, MarksTheFixedSampleAndThePreview) {
    // 4000 expected strands: the sample is every root.
    const auto scalp = flatScalp(4, 10.0f);
    const auto op = makeOperator("Scatter", {{"density", 40.0}});
    EvalContext half;
    half.density = 0.5f;
    const auto strands = scatterOn(*op, scalp, nullptr, &half);
    const std::vector<float>* marks = strands->strandChannel("_preview");
    ASSERT_NE(marks, nullptr);
    // Thinning keeps the hidden strands in the set here and merely marks them, so the count equals
    // that of the full run.
    EXPECT_EQ(strands->strandCount(), scatterOn(*op, scalp)->strandCount());
    uint64_t hidden = 0;
    for (const float mark : *marks) {
        EXPECT_TRUE(mark == 1.0f || mark == 2.0f) << mark;
        hidden += mark == 2.0f;
    }
    EXPECT_NEAR(static_cast<double>(hidden) / static_cast<double>(marks->size()), 0.5, 0.05);
    // previewThinned tells of thinning by the point budget. A lower preview density alone leaves
    // it at 0, although half of the strands are marked hidden.
    EXPECT_EQ(asScatter(*op).previewThinned(), 0);

    // previewAll under a budget of a tenth of the points: every root, those past the budget's
    // share marked 2.
    const auto all = makeOperator("Scatter", {{"density", 40.0}, {"previewAll", true}});
    EvalContext budget;
    // 4000 expected strands x 9 points make 36000, so a budget of 3600 leaves a share of 0.1.
    budget.pointBudget = 3600.0;
    const auto every = scatterOn(*all, scalp, nullptr, &budget);
    const std::vector<float>* allMarks = every->strandChannel("_preview");
    ASSERT_NE(allMarks, nullptr);
    EXPECT_EQ(every->strandCount(), strands->strandCount());
    for (uint64_t i = 0; i < every->strandCount(); ++i) {
        // Whether a strand is drawn depends on its id and the share alone, not on its index or on
        // its neighbours. This line repeats the operator's rule, so a change to the hash or to the
        // comparison there has to be made here too.
        const bool drawn = unitFloat(hashMix(every->ids.get()[i])) < 0.1f;
        EXPECT_EQ((*allMarks)[i], drawn ? 1.0f : 2.0f);
    }
    EXPECT_EQ(asScatter(*all).previewThinned(), 1);
    EXPECT_TRUE(all->holdsState());
}

TEST(ScatterOp, CountsWhatAThinnedPreviewDrawsOfEveryRoot) {
    const auto scalp = flatScalp(4, 3.0f);
    EvalContext preview;
    preview.density = 0.25f;
    EvalContext budget;
    // At density 300 the area of 9 holds about 2700 strands, or 24300 points, and the grid 2000
    // strands, or 18000 points. The budget of 2000 points therefore thins every case, previewAll
    // included.
    budget.pointBudget = 2000.0;
    struct Case {
        const char* name;
        std::vector<optest::Setting> params;
        bool mapped;
        // previewAll draws every root at any preview density: only a budget thins it.
        bool densityThins;
    };
    const Case cases[] = {
        {"random", {{"density", 300.0}}, false, true},
        {"relaxed", {{"density", 300.0}, {"randomness", 0.5}}, false, true},
        {"mapped", {{"density", 300.0}}, true, true},
        {"grid",
         {{"layout", std::string("uvGrid")}, {"gridRows", 50LL}, {"gridColumns", 40LL}},
         false,
         true},
        {"previewAll", {{"density", 300.0}, {"previewAll", true}}, false, false},
    };
    for (const Case& c : cases) {
        const auto op = makeOperator("Scatter", c.params);
        if (c.mapped)
            op->params().setField("density",
                                  std::make_shared<optest::TriangleParityField>(300.0f, 100.0f));
        ScatterOp& scatter = asScatter(*op);
        const uint64_t every = scatterOn(*op, scalp)->strandCount();
        // A full count of 0 means that nothing was thinned, not that there are no strands.
        EXPECT_EQ(scatter.previewCount().full, 0u) << c.name << ": nothing thinned";
        // Both contexts run on the same operator, so the second also shows that a new evaluation
        // replaces the count of the one before. The budget comes last, which leaves a thinned
        // count for adoptState below.
        for (EvalContext* context : {&preview, &budget}) {
            const auto thinned = scatterOn(*op, scalp, nullptr, context);
            const ScatterOp::PreviewCount count = scatter.previewCount();
            const bool thins = context == &budget || c.densityThins;
            // The shown count is compared with the strands themselves: those returned, less the
            // ones marked hidden. The full count must equal the unthinned run, also where a bound
            // field or the grid decides how many roots there are.
            EXPECT_EQ(count.shown, thins ? drawnIds(*thinned).size() : 0u) << c.name;
            EXPECT_EQ(count.full, thins ? every : 0u) << c.name;
            if (thins) {
                EXPECT_LT(count.shown, count.full) << c.name;
            }
        }
        // The count goes with the rest of the preview state to a rebuilt node's operator.
        const auto next = makeOperator("Scatter", c.params);
        // The new operator has not evaluated anything, so the count read from it can only have
        // come from op.
        next->adoptState(*op);
        EXPECT_EQ(asScatter(*next).previewCount().full, every) << c.name;
    }
}

TEST(ScatterOp, PlacesOnlyOnceForPreviewBudgetRandomnessAndLength) {
    const auto scalp = flatScalp(4, 3.0f);
    const auto op = makeOperator("Scatter", {{"density", 300.0}, {"randomness", 0.5}});
    ScatterOp& scatter = asScatter(*op);
    const auto first = scatterOn(*op, scalp);
    // A randomness between 0 and 1 needs both steps: a relaxation that finds the even spots, and a
    // blend that moves the roots between those and their random spots. The counters show which of
    // the two was actually run and which came from a cache.
    EXPECT_EQ(scatter.workCounts().relaxations, 1u);
    EXPECT_EQ(scatter.workCounts().blends, 1u);
    EXPECT_EQ(strandsHash(*scatterOn(*op, scalp)), strandsHash(*first));
    EXPECT_EQ(scatter.workCounts().blends, 1u) << "the second 0.5 takes the cached blend";

    EvalContext preview;
    preview.density = 0.25f;
    scatterOn(*op, scalp, nullptr, &preview);
    EvalContext budget;
    budget.pointBudget = 2000.0;
    scatterOn(*op, scalp, nullptr, &budget);
    op->params().set("length", 3.0);
    scatterOn(*op, scalp);
    // The relaxed placement does not depend on how far the roots are moved from it, so new values
    // of randomness, even one past 1, must not relax again.
    for (const double randomness : {0.0, 0.8, 1.0, 1.7}) {
        op->params().set("randomness", randomness);
        scatterOn(*op, scalp);
    }
    EXPECT_EQ(scatter.workCounts().relaxations, 1u);

    // A rebuilt node's operator takes both caches and the preview state over.
    op->params().set("randomness", 0.5);
    // The loop above ended at 1.7. Going back to 0.5 under the budget gives op a blend and a
    // preview state that fit the settings of the operator that is about to take them over.
    scatterOn(*op, scalp, nullptr, &budget);
    // Length 3 repeats the value set on op above; with another length the hashes compared below
    // would differ.
    auto next = makeOperator("Scatter", {{"density", 300.0}, {"randomness", 0.5}, {"length", 3.0}});
    next->adoptState(*op);
    // This is read before next evaluates, so the value was taken over from op. The work counters
    // are not taken over: they read 0 below although op has relaxed once.
    EXPECT_EQ(asScatter(*next).previewThinned(), 1);
    const auto again = scatterOn(*next, scalp, nullptr, &budget);
    EXPECT_EQ(asScatter(*next).workCounts().relaxations, 0u);
    EXPECT_EQ(asScatter(*next).workCounts().blends, 0u);
    EXPECT_EQ(strandsHash(*again), strandsHash(*scatterOn(*op, scalp, nullptr, &budget)));

    // A new seed places again.
    next->params().set("seed", 4LL);
    scatterOn(*next, scalp);
    // The seed is part of what the cached placement is valid for, so the adopted caches no longer
    // serve and next does its first relaxation.
    EXPECT_EQ(asScatter(*next).workCounts().relaxations, 1u);
}

TEST(ScatterOp, KeepsOnlyTheRootsNearTheGuides) {
    const auto scalp = flatScalp(6, 6.0f);
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(1, {{2.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 1.0f}});
    guides->attachToScalp(*scalp);
    const Vec3f root = guides->guides[0].points[0];
    for (const double randomness : {1.0, 0.0}) {
        const auto op = makeOperator(
            "Scatter", {{"density", 400.0}, {"guideRadius", 1.0}, {"randomness", randomness}});
        const auto strands = scatterOn(*op, scalp, guides);
        // About pi x 400 roots; the relaxed ones are tested where they were placed.
        EXPECT_NEAR(static_cast<double>(strands->strandCount()), 3.14159 * 400.0, 120.0);
        // Just randomness 1 leaves the roots on the spots where the radius was tested. At 0 they
        // may end up slightly outside the circle, so that pass checks the number of roots alone.
        if (randomness != 1.0)
            continue;
        for (uint64_t i = 0; i < strands->strandCount(); ++i)
            EXPECT_LE(length(strands->strandPoints(i)[0] - root), 1.0f) << i;
    }
    // With a radius of 0 a missing guides input is no error, and the whole scalp grows: 36 units
    // of area at the default density of 80 make about 2880 roots.
    EXPECT_GT(scatterOn(*makeOperator("Scatter", {{"guideRadius", 0.0}}), scalp)->strandCount(),
              2000u);
}

TEST(ScatterOp, NumbersAPiecesRootsInTheJoinedScalp) {
    const auto main = flatScalp(2, 1.0f);
    const auto extra = flatScalp(3, 2.0f);
    const auto joined = joinScalps(main, {{"ear", extra}});
    const ScalpPieceMap pieces = scalpPieces(joined);
    ASSERT_EQ(pieces.count("ear"), 1u);
    const ScalpPiece* piece = joined->piece("ear");
    ASSERT_NE(piece, nullptr);
    const auto op = makeOperator("Scatter");
    // The operator gets the mesh of the piece alone, yet the roots it returns carry face numbers
    // of the joined scalp, offset by the piece's firstTriangle. The area of 4 at density 80 gives
    // about 320 of them.
    const auto strands = scatterOn(*op, pieces.at("ear"));
    ASSERT_GT(strands->strandCount(), 100u);
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        const StrandRoot root = strands->roots.get()[i];
        EXPECT_GE(root.face, piece->firstTriangle);
        EXPECT_LT(root.face, piece->firstTriangle + piece->triangleCount);
        // Looking the root up on the joined mesh must give the very point where the strand starts.
        // A face number local to the piece would land on a triangle of another part or on the
        // wrong one of its own.
        const Vec3f onJoined = joined->positionAt(root);
        EXPECT_EQ(onJoined.x, strands->strandPoints(i)[0].x);
        EXPECT_EQ(onJoined.y, strands->strandPoints(i)[0].y);
    }
}

} // namespace
} // namespace velloran
