/*
 * Tests the registered "Braid" operator through its public interface: the registry entry, the
 * parameter table, full evaluation and incremental evaluation. The evaluation tests share
 * BraidRun, which creates the operator through the registry and wraps both ways of running it, so
 * a test sets parameters, feeds in strands and guides, and compares the strands that come out.
 * Incremental evaluation is judged against a full one on the same input, and needs the output of
 * an earlier full run as its starting point.
 */
#include "braidFixtures.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(BraidOp, RegistersWithItsEntryPortsAndChannels) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Braid");
    // ASSERT rather than EXPECT, because the next lines dereference the pointer and an
    // unregistered name has to end the test here.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "look");
    EXPECT_EQ(info->description,
              "Braids strands along paths: three-strand, fishtail, rope, cornrows.");
    EXPECT_EQ(info->keywords, "plait cornrow fishtail rope");
    EXPECT_EQ(info->label, "");
    const auto op = optest::makeOperator("Braid");
    EXPECT_EQ(op->role(), "look");
    EXPECT_EQ(op->latestVersion(), 1);
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    const std::vector<ChannelUse> channels = op->channelsWritten();
    // Ports and channels are checked by position, so swapping two of them fails just as renaming
    // one does. The size is asserted first because the indexing below would otherwise run past a
    // shorter vector.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].channel, "braidId");
    EXPECT_EQ(channels[1].channel, "braidFlat");
    const std::vector<Port> inputs = op->inputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "strands");
    EXPECT_EQ(inputs[0].type, PortType::Strands);
    EXPECT_FALSE(inputs[0].optional);
    EXPECT_EQ(inputs[1].name, "braids");
    EXPECT_EQ(inputs[1].type, PortType::Guides);
    EXPECT_TRUE(inputs[1].optional);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Strands);
}

TEST(BraidOp, DeclaresItsParameterTable) {
    // The one default in the table that varies along the braid: 1 at the start, 0.55 at the end.
    // crossingsProfile, by contrast, defaults to a ramp holding 1 throughout.
    Ramp narrowing;
    narrowing.keys = {{0.0f, 1.0f}, {1.0f, 0.55f}};
    // Shared by feedDistance, feedUntil and endAtPath, which mean something only while feed is on.
    // A rule compares against text, so the bool parameter is matched as "true".
    const ParamRule feedOn{"feed", {"true"}};
    // The entries use designated initializers: fields must appear in the order the struct declares
    // them, and a field left out keeps its default. A limit missing here is therefore part of what
    // is expected, as with width, which has soft limits only.
    optest::expectParamSpecs(
        "Braid",
        {{.name = "style",
          .defaultValue = std::string("three"),
          .description = "three, fishtail, rope or cornrow",
          .choices = {"three", "fishtail", "rope", "cornrow"}},
         {.name = "sections",
          .defaultValue = 0LL,
          .description = "Sections woven, 2-8 (0: the style's own: three for braids and "
                         "cornrows, two plies for rope; fishtail is always two)",
          .hardMin = 0.0,
          .hardMax = 8.0,
          .animatable = false,
          .showRule = {"style", {"three", "rope", "cornrow"}}},
         {.name = "dutch",
          .defaultValue = false,
          .description = "Cross the lobes under instead of over (a raised braid)",
          .showRule = {"style", {"three", "fishtail", "rope"}}},
         {.name = "depth",
          .defaultValue = 1.0,
          .description = "The braid's thickness out of the scalp against its width: below 1 "
                         "flatter, above rounder",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 2.0,
          .group = "Weave"},
         {.name = "phase",
          .defaultValue = 0.0,
          .description = "Slides the weave along the braid, in repeats (0.5: half a crossing)",
          .unit = "turns",
          .softMin = 0.0,
          .softMax = 1.0,
          .group = "Weave"},
         {.name = "crossingsProfile",
          .defaultValue = Ramp(1.0f),
          .description = "Crossings along the braid, start to end, times `crossings`",
          .group = "Weave"},
         {.name = "sectionTwist",
          .defaultValue = 0.0,
          .description = "Turns of each section's hair around its own center per weave repeat "
                         "(signed)",
          .unit = "turns",
          .softMin = -2.0,
          .softMax = 2.0,
          .group = "Weave"},
         {.name = "width",
          .defaultValue = 0.12,
          .description = "Braid width at its start, scene units",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 0.5},
         {.name = "widthProfile",
          .defaultValue = narrowing,
          .description = "Width along the braid, start to end"},
         {.name = "crossings",
          .defaultValue = 2.5,
          .description = "Weave repeats per unit of braid length (tighter: more)",
          .unit = "perLength",
          .softMin = 0.0,
          .softMax = 10.0},
         {.name = "lobeFill",
          .defaultValue = 0.6,
          .description = "How much of a lobe's space its strands fill, 0 to 1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Weave"},
         {.name = "region",
          .defaultValue = 0.25,
          .description = "Strands rooted within this distance of a braid's root join it "
                         "(large: a ponytail's); without a braids input, the braids it picks "
                         "among the strands are about this far apart",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "feed",
          .defaultValue = false,
          .description =
              "Pick up strands all along the path, where they grow (cornrows, French braids)",
          .group = "Feed"},
         {.name = "feedDistance",
          .defaultValue = 0.25,
          .description = "With feed: strands rooted within this distance of the path join it "
                         "where they grow",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 1.0,
          .group = "Feed",
          .showRule = feedOn},
         {.name = "feedUntil",
          .defaultValue = 1.0,
          .description = "With feed: pick up strands along this share of the path only; past "
                         "it the braid hangs free (0: only the root region, a ponytail braid)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Feed",
          .showRule = feedOn},
         {.name = "endAtPath",
          .defaultValue = true,
          .description = "With feed: strands end where the braid path ends (staggered over "
                         "the tail) instead of hanging on past it",
          .group = "Feed",
          .showRule = feedOn},
         {.name = "alongScalp",
          .defaultValue = true,
          .description = "Strands drawn in from afar sweep over the scalp into the braid "
                         "instead of cutting through the head",
          .group = "Strands"},
         {.name = "gather",
          .defaultValue = 0.15,
          .description = "Share of the strand spent leaving the scalp into the braid",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 0.9,
          .group = "Strands"},
         {.name = "tail",
          .defaultValue = 0.12,
          .description = "Share at the end where the lobes let go and the ends fan out",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 0.9,
          .group = "Strands"},
         {.name = "strays",
          .defaultValue = 0.03,
          .description = "Share of the region's strands left loose",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Strands"},
         {.name = "fuzz",
          .defaultValue = 0.02,
          .description = "Random wander within the lobes, scene units",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 0.1,
          .group = "Strands"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .group = "Strands"}});
}

// One operator and its context, kept together so that a test can do a full run and then an
// incremental one on the same instance with the same parameters.
struct BraidRun {
    std::unique_ptr<Operator> op = optest::makeOperator("Braid");
    EvalContext context;

    // The default leaves a 0.03 share of the region's strands loose. With 0 every strand within
    // reach is braided, which the tests that expect exact ids for particular strands depend on.
    BraidRun() { op->params().set("strays", 0.0); }

    // A null guides pointer becomes an empty PortValue, meaning the optional port is unconnected;
    // that differs from a connected GuideSet holding no guides. Null strands are wrapped as they
    // are, which the operator reports as an unconnected input.
    std::shared_ptr<const StrandSet> full(std::shared_ptr<const StrandSet> strands,
                                          std::shared_ptr<const GuideSet> guides) {
        return sharedInput<StrandSet>(
            op->evaluate(context, {PortValue{std::move(strands)},
                                   guides ? PortValue{std::move(guides)} : PortValue{}}));
    }

    // Previous must be the output of a run with the same parameters, made before the listed
    // changes. When the operator declines, handled is false and the output and changes say nothing
    // useful, so check handled before reading them.
    optest::IncrementalRun incremental(std::shared_ptr<const StrandSet> strands,
                                       std::shared_ptr<const GuideSet> guides,
                                       std::shared_ptr<const StrandSet> previous,
                                       std::shared_ptr<const StrandChanges> changes,
                                       std::shared_ptr<const StrandChanges> braidChanges) {
        IncrementalInput record;
        record.previous = PortValue{std::move(previous)};
        // Same order as the input ports: strands first, braids second. A null entry means the
        // changes are unknown, while an empty list means nothing changed.
        record.inputChanges = {std::move(changes), std::move(braidChanges)};
        PortValue output;
        optest::IncrementalRun run;
        run.handled = op->evaluateIncremental(
            context,
            {PortValue{std::move(strands)}, guides ? PortValue{std::move(guides)} : PortValue{}},
            record, output, run.changes);
        run.output = sharedInput<StrandSet>(output);
        return run;
    }
};

std::shared_ptr<const GuideSet> twoBraids() {
    return braidtest::guideSet({braidtest::straightGuide(1, {0, 0, 0}, {0, 0, 1}, 10),
                                braidtest::straightGuide(2, {3, 0, 0}, {3, 0, 1}, 10)});
}

TEST(BraidOp, PassesTheStrandsThroughWithNothingToBraid) {
    const std::shared_ptr<const StrandSet> strands = braidtest::risingStrands({{0, 0, 0}});
    // One way of having no braid to weave, with the region to use, since region matters even when
    // no guides are connected.
    struct Case {
        std::string what;
        std::shared_ptr<const GuideSet> guides;
        double region;
    };
    // Without a braids input the operator picks braids among the strands, spaced by region, so
    // region has to be 0 for that case to have none. The unusable guides both have zero length,
    // one with four coincident points and the other with a single point, and no path can be built
    // from either.
    const Case cases[] = {
        {"no braids input, region 0", nullptr, 0.0},
        {"no guides", braidtest::guideSet({}), 0.25},
        {"only unusable guides",
         braidtest::guideSet({braidtest::straightGuide(1, {0, 0, 0}, {0, 0, 0}, 4),
                              braidtest::straightGuide(2, {0, 0, 0}, {0, 0, 0}, 1)}),
         0.25},
    };
    for (const Case& c : cases) {
        BraidRun run;
        run.op->params().set("region", c.region);
        // Compares the shared pointers, not the contents: the input set itself has to come back,
        // not an equal copy of it.
        EXPECT_EQ(run.full(strands, c.guides), strands) << c.what;
    }
    // Style names are case-sensitive, so "Three" is refused instead of falling back to a default.
    // The second call leaves the bad style in place and still expects the message about the
    // missing strands, so the input check must come before the style is parsed.
    BraidRun bad;
    bad.op->params().set("style", std::string("Three"));
    EXPECT_EQ(optest::thrownMessage([&] { bad.full(strands, twoBraids()); }),
              "Braid: style must be three, fishtail, rope or cornrow");
    EXPECT_EQ(optest::thrownMessage([&] { bad.full(nullptr, twoBraids()); }),
              "Braid: strands input not connected");
}

TEST(BraidOp, NumbersNewBraidsAboveAnEarlierBraidsAndKeepsTheLooseStrandsIds) {
    // Strands 0 and 2 lie within reach of the two braids; strand 1 is loose.
    auto strands = braidtest::risingStrands({{0.1f, 0, 0}, {1.5f, 0, 0}, {3, 0.1f, 0}});
    // The three incoming ids all lie below 4194304 (2^22), the size of the block of ids one Braid
    // node numbers its braids in.
    std::vector<float>& ids = strands->addStrandChannel("braidId", -1.0f);
    ids = {37.0f, 12.0f, 5.0f};
    // Only the loose strand starts out flat. The output expects 1 for all three: strand 1 keeps
    // its incoming value, while strands 0 and 2 get theirs from the cornrow style.
    strands->addStrandChannel("braidFlat", 0.0f)[1] = 1.0f;
    BraidRun run;
    run.op->params().set("style", std::string("cornrow"));
    const auto out = run.full(strands, twoBraids());
    // The incoming ids occupy the first block, so new braids count from the start of the second:
    // 4194304 + 0 for the first guide and 4194304 + 1 for the second. The braided strands lose
    // their old 37 and 5; the loose one keeps 12.
    EXPECT_EQ(*out->strandChannel("braidId"), (std::vector<float>{4194304.0f, 12.0f, 4194305.0f}));
    EXPECT_EQ(*out->strandChannel("braidFlat"), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(optest::samePoints(*out, *strands, 1));
    EXPECT_FALSE(optest::samePoints(*out, *strands, 0));
    EXPECT_EQ(out->strandPoints(0)[0].x, 0.1f) << "the root never moves";

    // Without an incoming channel: from 0, and -1 for the loose strand.
    const auto fresh =
        run.full(braidtest::risingStrands({{0.1f, 0, 0}, {1.5f, 0, 0}}), twoBraids());
    EXPECT_EQ(*fresh->strandChannel("braidId"), (std::vector<float>{0.0f, -1.0f}));
}

// A float has 24 significant bits, so it holds whole numbers exactly up to 2^24 = 16777216. The
// next one, 16777217, would round back to 16777216 and give two braids the same id.
TEST(BraidOp, RefusesBraidIdsPastWhatAFloatChannelHoldsExactly) {
    const std::string error = "Braid: 'braidId' would pass 16777216, where a channel no longer "
                              "holds them exactly: use fewer Braid nodes one after another";
    struct Case {
        std::string what;
        float incoming;
        std::size_t braids;
        bool refused;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // New ids start at the block after the highest incoming one. 12582912 is 3 * 4194304, so the
    // next block starts at 16777216: one braid just fits, while a second would need 16777217. An
    // incoming 16777216 pushes the start to 20971520. NaN has no place in that order and must not
    // count as a highest id.
    const Case cases[] = {
        {"the fourth block with braid 0 reaches 16777216 exactly", 12582912.0f, 1, false},
        {"the fourth block with braid 1 passes it", 12582912.0f, 2, true},
        {"the fifth block", 16777216.0f, 1, true},
        {"a huge id", 1e30f, 1, true},
        {"an infinite id", std::numeric_limits<float>::infinity(), 1, true},
        {"NaN is left out", nan, 2, false},
    };
    for (const Case& c : cases) {
        // The incoming id sits on strand 1, which is out of reach of the guides, so ids on loose
        // strands count towards the numbering too.
        auto strands = braidtest::risingStrands({{0, 0, 0}, {5, 5, 0}});
        strands->addStrandChannel("braidId", -1.0f)[1] = c.incoming;
        std::vector<Guide> guides;
        // Braid 0 stands at the origin beside strand 0 and braid 1 at x = -3, where there are no
        // strands. The two-braid case is refused all the same, so the limit depends on the number
        // of guides and not on which of them gather strands.
        for (std::size_t b = 0; b < c.braids; ++b)
            guides.push_back(braidtest::straightGuide(b, {-3.0f * static_cast<float>(b), 0, 0},
                                                      {-3.0f * static_cast<float>(b), 0, 1}, 4));
        BraidRun run;
        const std::string message =
            optest::thrownMessage([&] { run.full(strands, braidtest::guideSet(guides)); });
        EXPECT_EQ(message, c.refused ? error : "") << c.what;
    }
}

TEST(BraidOp, ReplacesTheListedStrandsAloneInRegionMode) {
    const auto braids = twoBraids();
    // Strands 0 and 3 start within 0.25 of the first braid, 2 and 4 within 0.25 of the second, and
    // strand 1 lies between them.
    const auto before = braidtest::risingStrands(
        {{0.1f, 0, 0}, {1.5f, 0, 0}, {3, 0.1f, 0}, {0, 0.2f, 0}, {2.9f, 0, 0}});
    BraidRun run;
    const auto previous = run.full(before, braids);
    // Strand 1 moves into reach of the first braid, strand 4 out of the second's.
    auto moved = std::make_shared<StrandSet>(*before);
    // Strand 1 ends up 0.2 from the first braid, inside the region of 0.25, and strand 4 ends up
    // 1.0 from the second, outside it. One strand therefore has to be woven anew and the other has
    // to lose its braid.
    for (const auto& [strand, x] : {std::pair<uint32_t, float>{1, 0.2f}, {4, 2.0f}}) {
        Vec3f* p = moved->mutableStrandPoints(strand);
        for (uint64_t j = 0; j < moved->strandPointCount(strand); ++j)
            p[j].x = x;
    }
    const auto expected = run.full(moved, braids);
    // The list is unsorted and names strand 4 twice, so the operator must cope with both.
    const auto incremental =
        run.incremental(moved, braids, previous, optest::listed({4, 1, 4}), optest::listed({}));
    ASSERT_TRUE(incremental.handled);
    // Covers the unlisted strands as well, which have to match a full run although they were not
    // recomputed for this change.
    for (uint64_t i = 0; i < moved->strandCount(); ++i)
        EXPECT_TRUE(optest::samePoints(*incremental.output, *expected, i)) << i;
    EXPECT_EQ(*incremental.output->strandChannel("braidId"), *expected->strandChannel("braidId"));
    // The incoming list is passed on as it came, neither sorted nor stripped of its duplicate.
    EXPECT_EQ(incremental.changes.strands, (std::vector<uint32_t>{4, 1, 4}));

    // Uses the strands that previous was made from. With nothing changed, the previous output
    // itself comes back, as the pointer comparison shows.
    const auto unchanged =
        run.incremental(before, braids, previous, optest::listed({}), optest::listed({}));
    ASSERT_TRUE(unchanged.handled);
    EXPECT_EQ(unchanged.output, previous);
    EXPECT_TRUE(unchanged.changes.nothingChanged());

    // The mere presence of the channel makes the operator decline, even with -1 on every strand.
    // Incoming ids decide where the new numbering starts, so a change to one strand could renumber
    // the braids of others.
    auto marked = std::make_shared<StrandSet>(*moved);
    marked->addStrandChannel("braidId", -1.0f);
    // Each case departs from the accepted call above in one respect, so a failure points at the
    // condition that was not noticed.
    struct Decline {
        std::string what;
        std::shared_ptr<const StrandSet> strands;
        std::shared_ptr<const GuideSet> guides;
        std::shared_ptr<const StrandChanges> braidChanges;
        bool feed;
    };
    const Decline declines[] = {
        {"feed mode", moved, braids, optest::listed({}), true},
        {"the braids changed", moved, braids, optest::listed({0}), false},
        {"the braids' changes unknown", moved, braids, nullptr, false},
        {"no braids input", moved, nullptr, optest::listed({}), false},
        {"an incoming braidId", marked, braids, optest::listed({}), false},
    };
    for (const Decline& d : declines) {
        // A fresh operator for each case keeps the feed setting from carrying over to the next
        // one.
        BraidRun declining;
        declining.op->params().set("feed", d.feed);
        EXPECT_FALSE(
            declining
                .incremental(d.strands, d.guides, previous, optest::listed({1}), d.braidChanges)
                .handled)
            << d.what;
    }
}

TEST(BraidOp, PicksBraidsAmongTheStrandsWithoutABraidsInput) {
    std::vector<Vec3f> roots;
    // An 8 by 5 grid of roots 0.05 apart, covering 0.35 by 0.2. With region 0.2 the roots lie
    // close enough together for picked braids to gather several strands.
    for (int k = 0; k < 40; ++k)
        roots.push_back({0.05f * static_cast<float>(k % 8), 0.05f * static_cast<float>(k / 8), 0});
    const auto strands = braidtest::risingStrands(roots);
    BraidRun run;
    run.op->params().set("region", 0.2);
    const auto out = run.full(strands, nullptr);
    // With a usable region a missing braids input is no longer a pass-through, unlike the region 0
    // case above. The test must stop here if it is, since the braidId channel dereferenced next
    // would be absent.
    ASSERT_NE(out, strands);
    // Picked braids are numbered by their strands' stable ids: below 2^22, not indices.
    const std::vector<float>& ids = *out->strandChannel("braidId");
    int braided = 0;
    for (const float id : ids) {
        EXPECT_LT(id, 4194304.0f);
        // Loose strands carry -1, so only ids from 0 up count as braided.
        braided += id >= 0.0f ? 1 : 0;
    }
    EXPECT_GT(braided, 0);
    // Picking has to be repeatable: the same strands and parameters give the same content on a
    // second run.
    EXPECT_EQ(run.full(strands, nullptr)->contentHash(), out->contentHash());
}

} // namespace
} // namespace velloran
