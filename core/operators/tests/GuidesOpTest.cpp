/*
 * Checks the operator that selects guides from a hierarchy by level or by group, appends flat
 * guides and derives a stamp from what it outputs. Most tests build the hierarchy() fixture, wrap
 * it in a GuidesRun, set parameters and then call evaluate() or stamp(). Selected guides come out
 * in the set itself, while those of their ancestor and descendant groups come out as
 * relatedGuides. A test that changes guide ids or adds guides rebuilds the index before running.
 */
#include "operators/GuidesOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "operators/guideSelection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velloran {
namespace {

using optest::makeOperator;

// Groups: "a" > "b" > "c" (levels 0 to 2), "braids" > "strands" > "tips", and "other" (a root
// without children). Each group holds two guides of 3 points (ids 10 x group + 1, + 2) and one
// of a single point; the guides of a child group hang from the first guide of its parent.
GuideGroup group(uint32_t id, std::string name, uint32_t parent) {
    GuideGroup g;
    g.id = id;
    g.name = std::move(name);
    g.parent = parent;
    return g;
}

std::shared_ptr<GuideHierarchy> hierarchy() {
    auto h = std::make_shared<GuideHierarchy>();
    // The numbers are parent group ids, counted from 1 in this order, and 0 means a root group:
    // "strands" has parent 4, which is "braids".
    const std::pair<const char*, uint32_t> groups[] = {
        {"a", 0}, {"b", 1}, {"c", 2}, {"braids", 0}, {"strands", 4}, {"tips", 5}, {"other", 0}};
    uint32_t id = 1;
    for (const auto& [name, parent] : groups) {
        h->groups.push_back(group(id, name, parent));
        for (uint64_t k = 1; k <= 3; ++k) {
            HierarchyGuide& g = h->guides.emplace_back();
            g.id = 10 * id + k;
            g.group = id;
            // For "c" (id 3, parent 2), guides 31 and 32 hang from 21, while the single-point
            // guide 33 gets no parent.
            g.parent = parent != 0 && k < 3 ? 10 * parent + 1 : 0;
            const auto x = static_cast<float>(g.id);
            g.points = k == 3 ? std::vector<Vec3f>{{x, 0, 0}}
                              : std::vector<Vec3f>{{x, 0, 0}, {x, 1, 0}, {x, 2, 0}};
        }
        ++id;
    }
    // This is guide 11. Its value reaches 21 and 22, and through 21 also 31 and 32.
    h->guides[0].attributes["clump"] = 0.5f;
    // Comes last, when all groups and guides are in place, so that the index covers them.
    h->rebuildIndex();
    return h;
}

std::vector<uint64_t> idsOf(const std::vector<Guide>& guides) {
    std::vector<uint64_t> ids;
    for (const Guide& g : guides)
        ids.push_back(g.id);
    return ids;
}

// Bundles an operator with the inputs it reads, so that a test can change parameters and evaluate
// repeatedly on the same instance. A null hierarchy leaves that input unset.
struct GuidesRun {
    GraphInputs inputs;
    EvalContext context;
    std::unique_ptr<Operator> op = makeOperator("Guides");

    explicit GuidesRun(std::shared_ptr<const GuideHierarchy> h, uint64_t stamp = 1) {
        if (h)
            inputs.set("hierarchy", PortValue{std::move(h)}, stamp);
        // The context points at this object's own member, so a run has to be used where it was
        // built, not moved.
        context.inputs = &inputs;
    }
    GuidesRun& set(const std::string& name, ParamValue value) {
        op->params().set(name, std::move(value));
        return *this;
    }
    std::shared_ptr<const GuideSet> evaluate() {
        // The operator gets no connected inputs; its guides come from the context. The result may
        // be null.
        return sharedInput<GuideSet>(op->evaluate(context, {}));
    }
    // Needs a hierarchy input, since the entry found is dereferenced.
    uint64_t stamp() const { return op->graphInputHash("hierarchy", *inputs.find("hierarchy")); }
};

TEST(GuidesOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Guides",
        {{.name = "input",
          .defaultValue = std::string("guides"),
          .description = "Name of the external flat guide input",
          .advanced = true},
         {.name = "hierarchy",
          .defaultValue = std::string("hierarchy"),
          .description = "Name of the external guide hierarchy input",
          .advanced = true},
         {.name = "level",
          .defaultValue = -1LL,
          .description = "Hierarchy level to use (-1: deepest), without groups",
          .softMin = -1.0,
          .softMax = 5.0,
          .animatable = false,
          .showRule = {"group", {""}}},
         {.name = "group",
          .defaultValue = std::string(),
          .description = "Hierarchy groups to use instead of a level, space or comma separated, "
                         "with their guides together (empty: use level)"},
         {.name = "exclude",
          .defaultValue = std::string(),
          .description = "Groups left out, with their child groups (space or comma separated), "
                         "e.g. braid paths that are not hair"}});
    // With default parameters both external names are reported, the flat input first.
    const auto op = makeOperator("Guides");
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"guides", "hierarchy"}));
}

TEST(GuidesOp, TakesALevelOrGroupsWithTheirRelatedGuides) {
    struct Case {
        const char* what;
        long long level;
        std::string group;
        std::string exclude;
        std::vector<uint64_t> selected;
        std::vector<uint64_t> related;
    };
    // Ids ending in 3 never appear, as those guides have a single point, and neither do 71 and 72,
    // whose group is outside both chains. Selected guides follow the order in which the groups are
    // written, so "c,b" puts 31 before 21. A level beyond the deepest still gives a set, just an
    // empty one.
    const Case cases[] = {
        {"deepest level", -1, "", "", {31, 32, 61, 62}, {11, 12, 21, 22, 41, 42, 51, 52}},
        {"deepest level less the braids", -1, "", "braids", {31, 32}, {11, 12, 21, 22}},
        {"a middle level", 1, "", "", {21, 22, 51, 52}, {11, 12, 31, 32, 41, 42, 61, 62}},
        {"beyond the deepest", 7, "", "", {}, {}},
        {"a group once", -1, "a, a", "", {11, 12}, {21, 22, 31, 32}},
        {"groups in order", -1, " c,b ", "tips", {31, 32, 21, 22}, {11, 12}},
        {"an excluded child group", -1, "b", "c", {21, 22}, {11, 12}},
    };
    for (const Case& c : cases) {
        GuidesRun run(hierarchy());
        run.set("level", c.level).set("group", c.group).set("exclude", c.exclude);
        const auto out = run.evaluate();
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(idsOf(out->guides), c.selected) << c.what;
        // relatedGuides may be null, which counts as an empty list here.
        EXPECT_EQ(out->relatedGuides ? idsOf(*out->relatedGuides) : std::vector<uint64_t>{},
                  c.related)
            << c.what;
    }
}

TEST(GuidesOp, RecordsCarryLevelsTubesAndInheritedAttributes) {
    auto h = hierarchy();
    h->setWidthScale(2.0f);
    GuidesRun run(h);
    const auto out = run.evaluate();
    ASSERT_TRUE(out && out->relatedGuides);
    const Guide& selected = out->guides[0];
    EXPECT_EQ(selected.level, 2);
    EXPECT_TRUE(selected.hasTube);
    EXPECT_EQ(selected.attributes.at("clump"), 0.5f) << "guide 31 hangs from 21, 21 from 11";
    for (const Guide& related : *out->relatedGuides) {
        // Both chains are three groups long, so the group number gives the level: 41 is in group
        // 4, (4 - 1) % 3 = 0, and 52 in group 5, (5 - 1) % 3 = 1.
        EXPECT_EQ(related.level, static_cast<int32_t>((related.id / 10 - 1) % 3)) << related.id;
        // This includes guide 11, which has "clump" in the hierarchy: related records come without
        // attributes.
        EXPECT_TRUE(related.attributes.empty()) << related.id;
        EXPECT_TRUE(related.hasTube);
    }
    GuidesRun byGroup(h);
    byGroup.set("group", std::string("b"));
    EXPECT_EQ(byGroup.evaluate()->guides[0].attributes.at("clump"), 0.5f)
        << "guide 21 inherits from guide 11";
}

TEST(GuidesOp, KeepsTheFirstOfGuidesSharingAnId) {
    auto h = hierarchy();
    h->guides[3].id = 11; // the first guide of "b" takes the id of the first of "a"
    h->rebuildIndex();
    GuidesRun run(h);
    run.set("group", std::string("a b"));
    const auto out = run.evaluate();
    EXPECT_EQ(idsOf(out->guides), (std::vector<uint64_t>{11, 12, 22}));
    // The dropped guide kept its points at x = 21, so the coordinate shows which of the two
    // survived.
    EXPECT_EQ(out->guides[0].points[0].x, 11.0f) << "from a";
}

TEST(GuidesOp, OneLevelHasNoRelatedGuides) {
    auto h = std::make_shared<GuideHierarchy>();
    h->groups.push_back(group(1, "a", 0));
    h->groups.push_back(group(2, "b", 0));
    for (uint64_t id = 1; id <= 4; ++id) {
        HierarchyGuide& g = h->guides.emplace_back();
        g.id = id;
        g.group = id <= 2 ? 1 : 2;
        g.points = {{0, 0, 0}, {0, 1, 0}};
    }
    h->rebuildIndex();
    GuidesRun run(h);
    run.set("group", std::string("a"));
    const auto out = run.evaluate();
    EXPECT_EQ(idsOf(out->guides), (std::vector<uint64_t>{1, 2}));
    // Two root groups are not related to each other. The list is null here, not empty.
    EXPECT_EQ(out->relatedGuides, nullptr);
}

TEST(GuidesOp, AppendsTheFlatGuidesAndPassesThemOnAlone) {
    auto flat = std::make_shared<GuideSet>();
    // Shares id 31 with a hierarchy guide on purpose: both are kept, so equal ids are dropped only
    // among hierarchy guides, not between the two inputs.
    Guide& extra = flat->addGuide(31, {{5, 0, 0}, {5, 1, 0}});
    extra.attributes["tone"] = 2.0f;
    extra.level = 4;
    GuidesRun run(hierarchy());
    run.inputs.set("guides", PortValue{std::shared_ptr<const GuideSet>(flat)}, 3);
    const auto out = run.evaluate();
    EXPECT_EQ(idsOf(out->guides), (std::vector<uint64_t>{31, 32, 61, 62, 31}));
    EXPECT_EQ(out->guides.back().attributes.at("tone"), 2.0f);
    EXPECT_EQ(out->guides.back().level, 0) << "flat records carry only ids, roots, points and "
                                              "attributes";
    ASSERT_TRUE(out->relatedGuides);

    GuidesRun flatOnly(nullptr);
    flatOnly.inputs.set("guides", PortValue{std::shared_ptr<const GuideSet>(flat)}, 3);
    // Compares pointers: a flat set on its own is handed on as the same object, not copied.
    EXPECT_EQ(flatOnly.evaluate(), flat);
    flatOnly.inputs.set("hierarchy", PortValue{std::make_shared<const GuideHierarchy>()}, 4);
    EXPECT_EQ(flatOnly.evaluate(), flat) << "a hierarchy without guides";
    EXPECT_EQ(GuidesRun(nullptr).evaluate(), nullptr);
}

TEST(GuidesOp, SharesItsCachedSelection) {
    GuidesRun run(hierarchy());
    const auto first = run.evaluate();
    // The same pointer comes back while nothing has changed. Holding `first` also keeps its
    // address in use, so the different pointer expected below really means another set.
    EXPECT_EQ(run.evaluate(), first);
    run.set("level", 0LL);
    EXPECT_NE(run.evaluate(), first);
}

TEST(GuidesOp, ReportsGroupNamesThatNameNoGroup) {
    struct Case {
        std::string group;
        std::string exclude;
        std::string message;
    };
    const Case cases[] = {{"a x", "", "Guides: no guide group named 'x'"},
                          {"", "braids,x", "Guides: no guide group named 'x' to exclude"}};
    for (const Case& c : cases) {
        GuidesRun run(hierarchy(), 77);
        run.set("group", c.group).set("exclude", c.exclude);
        EXPECT_EQ(optest::thrownMessage([&] { run.evaluate(); }), c.message);
        // With an unknown group name evaluate() throws, but the stamp does not: it falls back to
        // the stamp the input was given.
        EXPECT_EQ(run.stamp(), 77u) << c.message;
    }
}

TEST(GuidesOp, TheStampCoversOnlyTheGuidesItOutputs) {
    const auto before = hierarchy();
    const uint64_t base = GuidesRun(before, 1).stamp();
    // The stamp is computed from the selection, not passed through from the input.
    EXPECT_NE(base, 1u);
    struct Case {
        const char* what;
        uint64_t guide;
        bool moves;
    };
    // With the defaults the deepest level is selected, so 31 is output and 41 is related through
    // "tips". Group "other" and single-point guides are not part of the output.
    const Case cases[] = {
        {"a guide of an unrelated group", 71, false},
        {"a single-point guide", 33, false},
        {"a selected guide", 31, true},
        {"a related guide", 41, true},
    };
    for (const Case& c : cases) {
        auto after = std::make_shared<GuideHierarchy>(*before);
        after->editGuide(c.guide)->points[0].z += 1.0f;
        // The edited hierarchy carries input stamp 2 instead of 1, so an equal result also shows
        // that the input's own stamp does not enter.
        EXPECT_EQ(GuidesRun(after, 2).stamp() != base, c.moves) << c.what;
    }
    // The attributes a selected guide inherits count; the same edit on an excluded group's
    // guide does not.
    auto inherited = std::make_shared<GuideHierarchy>(*before);
    // Guide 21 is only related, and related records carry no attributes; the stamp moves because
    // 31 inherits from 21.
    inherited->editGuide(21)->attributes["tone"] = 1.0f;
    EXPECT_NE(GuidesRun(inherited, 2).stamp(), base);
    GuidesRun excluding(before, 1);
    // Excluding "strands" takes its child "tips" out too, so the edit to guide 61 below must leave
    // the stamp alone.
    excluding.set("exclude", std::string("strands"));
    const uint64_t excludedBase = excluding.stamp();
    auto moved = std::make_shared<GuideHierarchy>(*before);
    moved->editGuide(61)->points[1].x += 1.0f;
    GuidesRun excludingMoved(moved, 2);
    excludingMoved.set("exclude", std::string("strands"));
    EXPECT_EQ(excludingMoved.stamp(), excludedBase);
    // Another input's stamp is its own.
    GraphInputs::Entry entry{PortValue{std::shared_ptr<const GuideHierarchy>(before)}, 9};
    EXPECT_EQ(makeOperator("Guides")->graphInputHash("guides", entry), 9u);
}

TEST(ConcurrentGuidesOp, EvaluationsAndStampsFromManyThreadsAgree) {
    const optest::ThreadCountScope threads(4);
    GuidesRun run(hierarchy(), 5);
    // The expected values come from separate runs, so the shared operator has not evaluated
    // anything before the threads start on it. They also rely on two equal hierarchies giving
    // equal stamps.
    const uint64_t stamp = GuidesRun(hierarchy(), 5).stamp();
    const std::size_t expected = GuidesRun(hierarchy(), 5).evaluate()->guides.size();
    std::vector<std::thread> workers;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            // Each turn calls both evaluate() and stamp() on the one operator, 4 * 50 = 200 times
            // in total. Failures are only counted here and checked once all threads have joined.
            for (int k = 0; k < 50; ++k) {
                if (run.evaluate()->guides.size() != expected || run.stamp() != stamp)
                    mismatches.fetch_add(1);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(splitGroupNames, SplitsAtSpacesAndCommas) {
    // Runs of separators count as one, so ",," yields no empty name, and text made only of
    // separators yields no names.
    EXPECT_EQ(splitGroupNames(" a, b,,c  d "), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(splitGroupNames(" , ").empty());
}

} // namespace
} // namespace velloran
