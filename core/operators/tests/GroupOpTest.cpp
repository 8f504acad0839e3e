/*
 * Checks the Group operator, which writes a strand channel of values from 0 to 1 saying how far
 * each strand belongs to a named group. strandsAt places upright strands at chosen roots, an
 * evaluation runs the operator on them, and groupOf reads the channel back. Sphere, box and value
 * groups need only the strands and settings. Guide groups also need a hierarchy among the graph
 * inputs, which hierarchyOfTwoGroups builds. Combining needs an earlier group of the same name on
 * the incoming strands, so that test feeds one result into the next run.
 */
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideHierarchy.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace velloran {
namespace {

using optest::evaluateOn;
using optest::makeOperator;
using optest::thrownMessage;

// One two-point strand per root, rising in z.
std::shared_ptr<const StrandSet> strandsAt(const std::vector<Vec3f>& roots) {
    // The tip lies exactly 1 above the root in z, which the test of tips relies on. The ids start
    // at 100, so they differ from the strand indices.
    auto set = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < roots.size(); ++i)
        set->addStrand(100 + i, {roots[i], roots[i] + Vec3f{0.0f, 0.0f, 1.0f}}, {}, {});
    return set;
}

std::vector<float> groupOf(const StrandSet& strands, const std::string& name = "group1") {
    // Returns a copy, so it can be used on the result of a run that is gone by the end of the
    // statement. An absent channel gives an empty vector, which the size checks in the tests
    // catch.
    const std::vector<float>* channel = strands.strandChannel(name);
    return channel ? *channel : std::vector<float>{};
}

TEST(GroupOp, RegistersWithItsInfoPortsAndChannel) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Group");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "utility");
    EXPECT_EQ(info->description,
              "Names a set of strands (a region, a map, an expression, guide groups) for other "
              "nodes' affect to restrict them to.");
    EXPECT_EQ(info->keywords, "region mask selection set");
    EXPECT_EQ(info->label, "");
    EXPECT_FALSE(info->hidden);
    const auto op = makeOperator("Group");
    EXPECT_EQ(op->role(), "utility");
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].name, "strands");
    EXPECT_EQ(op->inputs()[0].type, PortType::Curves);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Curves);
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    ASSERT_EQ(op->channelsWritten().size(), 1u);
    EXPECT_EQ(op->channelsWritten()[0].channel, "group1");
    // With "replace" the operator does not build on an earlier channel. After the switch to
    // "subtract" below it does, and extends becomes true.
    EXPECT_FALSE(op->channelsWritten()[0].extends);
    // The same operator is changed step by step, so these checks depend on their order. Choosing
    // guide groups adds "hierarchy" to the graph inputs read, and "scalp" stays listed.
    op->params().set("combine", std::string("subtract"));
    op->params().set("by", std::string("guideGroup"));
    EXPECT_TRUE(op->channelsWritten()[0].extends);
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"scalp", "hierarchy"}));
    // A leading underscore keeps the group out of the declared channels. The name itself is still
    // valid: ReportsBadNamesAndGuideGroups runs with "_a1" without an error.
    op->params().set("name", std::string("_hidden"));
    EXPECT_TRUE(op->channelsWritten().empty());

    // The rules list the values of "by" for which a parameter is shown. Center, falloff and at
    // share the first, threshold and softness the second.
    const ParamRule region{"by", {"sphere", "box"}};
    const ParamRule threshold{"by", {"map", "guideGroup"}};
    optest::expectParamSpecs(
        "Group",
        {
            {.name = "name",
             .defaultValue = std::string("group1"),
             .description = "The group's name: the strand channel it writes (1 in the group, 0 "
                            "out, between on soft edges), which an affect map, an expression or "
                            "a Split reads",
             .channel = ParamChannel::writes},
            {.name = "by",
             .defaultValue = std::string("sphere"),
             .description = "What makes the group: the roots inside a sphere or a box; where "
                            "the value (a map, or an expression bound to it) passes the "
                            "threshold; or near the guides of hierarchy groups",
             .choices = {"sphere", "box", "map", "guideGroup"}},
            {.name = "center",
             .defaultValue = Vec3f{0.0f, 0.0f, 0.0f},
             .description = "The sphere's or box's center (world space)",
             .unit = "length",
             .showRule = region},
            {.name = "radius",
             .defaultValue = 1.0,
             .description = "The sphere's radius",
             .unit = "length",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 10.0,
             .showRule = {"by", {"sphere"}}},
            {.name = "size",
             .defaultValue = Vec3f{1.0f, 1.0f, 1.0f},
             .description = "The box's size along x, y and z (world space)",
             .unit = "length",
             .showRule = {"by", {"box"}}},
            {.name = "falloff",
             .defaultValue = 0.0,
             .description = "A soft edge this wide outside the sphere or box (0: hard)",
             .unit = "length",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 2.0,
             .showRule = region},
            {.name = "at",
             .defaultValue = std::string("root"),
             .description = "Which point of a strand is tested against the sphere or box",
             .choices = {"root", "tip"},
             .showRule = region},
            {.name = "value",
             .defaultValue = 1.0,
             .description = "The value tested against the threshold, per strand (mappable: a "
                            "painted map, a texture, a channel or an expression such as $y > 0)",
             .unit = "fraction",
             .softMin = 0.0,
             .softMax = 1.0,
             .showRule = {"by", {"map"}}},
            {.name = "guideGroup",
             .defaultValue = std::string(),
             .description = "Hierarchy groups (space or comma separated): the strands nearest "
                            "their guides (and their child groups'), blended from the 4 nearest "
                            "guides",
             .showRule = {"by", {"guideGroup"}}},
            {.name = "threshold",
             .defaultValue = 0.5,
             .description = "In the group from this value up",
             .unit = "fraction",
             .softMin = 0.0,
             .softMax = 1.0,
             .showRule = threshold},
            {.name = "softness",
             .defaultValue = 0.0,
             .description = "A smooth step this wide around the threshold instead of a hard one",
             .unit = "fraction",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .showRule = threshold},
            {.name = "invert", .defaultValue = false, .description = "Everything but the region"},
            {.name = "combine",
             .defaultValue = std::string("replace"),
             .description = "With a group of the same name made before: replace it, add to it "
                            "(the larger), subtract from it, or keep where both are (the "
                            "smaller)",
             .choices = {"replace", "add", "subtract", "intersect"}},
        });
}

TEST(GroupOp, MakesGroupsFromSpheresBoxesAndValues) {
    struct Case {
        const char* what;
        std::vector<optest::Setting> settings;
        std::vector<Vec3f> roots;
        std::vector<float> expected;
    };
    // Sphere: 1.25 is halfway through the edge from 1 to 1.5 and gives 0.5, while 1.5 already
    // gives 0. Box: size 2 reaches 1 each way and the face counts as inside; (0.9, -0.9, 0.9) is
    // about 1.56 from the center, which the default sphere would leave out. Tips: z = 0.5 has its
    // tip at 1.5, outside the radius of 1, and z = -1 has it at 0. Softness 0.5 spans 0.25 to
    // 0.75, so the threshold itself gives 0.5.
    const Case cases[] = {
        {"sphere with falloff",
         {{"radius", 1.0}, {"falloff", 0.5}},
         {{1.25f, 0, 0}, {0.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 2.0f}},
         {0.5f, 1.0f, 0.0f, 0.0f}},
        {"box",
         {{"by", std::string("box")}, {"size", Vec3f{2, 2, 2}}},
         {{1, 0, 0}, {1.001f, 0, 0}, {0.9f, -0.9f, 0.9f}},
         {1.0f, 0.0f, 1.0f}},
        {"tips", {{"at", std::string("tip")}}, {{0, 0, 0.5f}, {0, 0, -1.0f}}, {0.0f, 1.0f}},
        {"inverted", {{"invert", true}, {"radius", 0.0}}, {{3, 0, 0}, {0, 0, 0}}, {1.0f, 0.0f}},
        {"value at the threshold",
         {{"by", std::string("map")}, {"value", 0.5}},
         {{0, 0, 0}},
         {1.0f}},
        {"value below it", {{"by", std::string("map")}, {"value", 0.4999}}, {{0, 0, 0}}, {0.0f}},
        {"soft value",
         {{"by", std::string("map")}, {"value", 0.5}, {"softness", 0.5}},
         {{0, 0, 0}},
         {0.5f}},
    };
    for (const Case& c : cases) {
        const auto op = makeOperator("Group", c.settings);
        const std::vector<float> got = groupOf(*evaluateOn(*op, strandsAt(c.roots)));
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        // The tolerance is for the soft edges; the hard cases expect a plain 0 or 1.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6f) << c.what << ", strand " << i;
    }
    // A strand without points has no root to test, so it is outside the group, and it still gets
    // its value.
    auto noPoints = std::make_shared<StrandSet>();
    noPoints->addStrand(1, {}, {}, {});
    EXPECT_EQ(groupOf(*evaluateOn(*makeOperator("Group"), noPoints)), std::vector<float>{0.0f});
}

TEST(GroupOp, CombinesWithAnEarlierGroupOfItsName) {
    // Chosen so that the two groups overlap in part: the first gives 1, 1, a soft value and 0, the
    // second gives 0, a soft value, 1 and 0. Hard values alone could not tell (1 - g) * h from
    // other ways to subtract.
    const auto strands = strandsAt({{0, 0, 0}, {0.9f, 0, 0}, {1.6f, 0, 0}, {3, 0, 0}});
    const auto first =
        evaluateOn(*makeOperator("Group", {{"radius", 1.0}, {"falloff", 1.0}}), strands);
    const std::vector<float> h = groupOf(*first);
    const auto secondSettings = [](const char* combine) {
        return std::vector<optest::Setting>{{"center", Vec3f{1.5f, 0, 0}},
                                            {"radius", 0.5},
                                            {"falloff", 1.0},
                                            {"combine", std::string(combine)}};
    };
    // g is the second group alone, made on strands that do not carry the first. The loop below
    // starts from first, which holds h.
    const std::vector<float> g =
        groupOf(*evaluateOn(*makeOperator("Group", secondSettings("replace")), strands));
    struct Case {
        const char* combine;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        float (*expected)(float g, float h);
    };
    // With g = 1, subtract removes a strand fully; with g = 0, it keeps h. An unknown mode such as
    // "other" acts like "replace" and raises no error, unlike an unknown value of "by".
    const Case cases[] = {
        {"replace", [](float g, float) { return g; }},
        {"add", [](float g, float h) { return std::max(g, h); }},
        {"subtract", [](float g, float h) { return (1.0f - g) * h; }},
        {"intersect", [](float g, float h) { return std::min(g, h); }},
        {"other", [](float g, float) { return g; }},
    };
    for (const Case& c : cases) {
        const std::vector<float> got =
            groupOf(*evaluateOn(*makeOperator("Group", secondSettings(c.combine)), first));
        ASSERT_EQ(got.size(), h.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected(g[i], h[i])) << c.combine << ", strand " << i;
    }
    // Another name leaves the first group as it was.
    const auto other = evaluateOn(*makeOperator("Group", {{"name", std::string("other")}}), first);
    EXPECT_EQ(groupOf(*other), h);
}

GuideHierarchy hierarchyOfTwoGroups() {
    GuideHierarchy hierarchy;
    // Only the first entry spells out its tuple type, from which the element type of the list is
    // deduced. No group has id 0, so a parent of 0 means a top-level group.
    for (const auto& [id, name, parent] : {std::tuple<uint32_t, const char*, uint32_t>{1, "top", 0},
                                           {2, "below", 1},
                                           {3, "side", 0}}) {
        GuideGroup group;
        group.id = id;
        group.name = name;
        group.parent = parent;
        hierarchy.groups.push_back(group);
    }
    // Gives a guide two points, the root and one point above it.
    const auto guide = [&](uint64_t id, uint32_t group, Vec3f root) {
        HierarchyGuide g;
        g.id = id;
        g.group = group;
        g.points = {root, root + Vec3f{0, 0, 1}};
        hierarchy.guides.push_back(g);
    };
    // The roots lie along x at 0, 1, 5 and 6: one guide in "top", one in its child "below" and two
    // in "side". The distances in the tests are worked out from these positions.
    guide(1, 1, {0, 0, 0});
    guide(2, 2, {1, 0, 0});
    guide(3, 3, {5, 0, 0});
    guide(4, 3, {6, 0, 0});
    // A guide without points has no root to measure from, so the search for the nearest guides has
    // to pass over it.
    HierarchyGuide empty;
    empty.id = 5;
    empty.group = 1;
    hierarchy.guides.push_back(empty);
    return hierarchy;
}

TEST(GroupOp, TakesTheGroupsOfTheNearestGuides) {
    const auto hierarchy = std::make_shared<const GuideHierarchy>(hierarchyOfTwoGroups());
    GraphInputs inputs;
    inputs.set("hierarchy", PortValue{hierarchy}, 1);
    EvalContext context;
    context.inputs = &inputs;
    // The first three roots coincide with guides, where an inverse squared distance would divide
    // by zero, so the guide's own membership is expected. The last lies between the guides at 0
    // and 1.
    const auto strands = strandsAt({{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {0.5f, 0.3f, 0}});
    // The leading space and comma yield no empty name, so only "top" is looked up.
    const auto op = makeOperator(
        "Group", {{"by", std::string("guideGroup")}, {"guideGroup", std::string(" ,top")}});
    const std::vector<float> got = groupOf(*evaluateOn(*op, strands, &context));
    ASSERT_EQ(got.size(), 4u);
    // On a guide's root: that guide's membership; "below" is a child group of "top".
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_EQ(got[1], 1.0f);
    EXPECT_EQ(got[2], 0.0f);
    // Squared distances are 0.34 to the guides at 0 and 1, and about 20.3 and 30.3 to the two in
    // "side". The blend is about 0.99, well over the threshold of 0.5, and a hard threshold turns
    // it into 1.
    EXPECT_EQ(got[3], 1.0f);

    // Blended from the 4 nearest guides by inverse squared distance, then the soft threshold:
    // at x = 3 only the guide at x = 1 (squared distance 4) belongs to "below".
    op->params().set("guideGroup", std::string("below"));
    // Softness 1 around the default threshold of 0.5 spans 0 to 1, so the blended value enters the
    // smooth step as it is.
    op->params().set("softness", 1.0);
    const auto between = strandsAt({{3.0f, 0, 0}});
    const float v = groupOf(*evaluateOn(*op, between, &context))[0];
    // The guides at 0 and 6 are at squared distance 9, those at 1 and 5 at 4. That gives 0.25 /
    // 0.722 = 0.346, and the smooth step makes it about 0.277.
    const double blended = (1.0 / 4.0) / (2.0 / 9.0 + 2.0 / 4.0);
    const double t = std::clamp(blended, 0.0, 1.0);
    EXPECT_NEAR(v, t * t * (3.0 - 2.0 * t), 1e-6);
}

TEST(GroupOp, ReportsBadNamesAndGuideGroups) {
    const auto strands = strandsAt({{0, 0, 0}});
    const auto hierarchy = std::make_shared<const GuideHierarchy>(hierarchyOfTwoGroups());
    GraphInputs inputs;
    inputs.set("hierarchy", PortValue{hierarchy}, 1);
    // Keeps the groups and removes only the points, so the lookup of "top" succeeds and the run
    // gets as far as missing the guides.
    GuideHierarchy withoutPoints = hierarchyOfTwoGroups();
    for (HierarchyGuide& guide : withoutPoints.guides)
        guide.points.clear();
    GraphInputs emptyInputs;
    emptyInputs.set("hierarchy",
                    PortValue{std::make_shared<const GuideHierarchy>(std::move(withoutPoints))}, 1);
    struct Case {
        std::vector<optest::Setting> settings;
        std::string message;
        // Null means a context without graph inputs, so the case that expects "no guide hierarchy"
        // simply leaves it out.
        const GraphInputs* inputs = nullptr;
    };
    const std::string guideGroup = "guideGroup";
    // "1a" is refused for its leading digit, though digits are allowed later in a name. An empty
    // message means that nothing was thrown, as for "_a1". A list of separators alone counts as
    // naming no group, and in "top, x" only the unknown name is reported.
    const Case cases[] = {
        {{{"name", std::string("1a")}}, "Group: '1a' is not a group name (letters, digits and _)"},
        {{{"name", std::string("a-b")}},
         "Group: 'a-b' is not a group name (letters, digits and _)"},
        {{{"name", std::string()}}, "Group: '' is not a group name (letters, digits and _)"},
        {{{"name", std::string("_a1")}}, ""},
        {{{"by", std::string("x")}}, "Group: unknown 'by' 'x' (sphere, box, map or guideGroup)"},
        {{{"by", guideGroup}, {"guideGroup", std::string(" , \t")}},
         "Group: name the hierarchy groups (guideGroup)",
         &inputs},
        {{{"by", guideGroup}, {"guideGroup", std::string("top")}},
         "Group: the groom has no guide hierarchy"},
        {{{"by", guideGroup}, {"guideGroup", std::string("top, x")}},
         "Group: no guide group named 'x'",
         &inputs},
        {{{"by", guideGroup}, {"guideGroup", std::string("top")}},
         "Group: the guide hierarchy has no guides with points",
         &emptyInputs},
    };
    for (const Case& c : cases) {
        // The context is new for each case, so no inputs carry over from the case before.
        EvalContext context;
        context.inputs = c.inputs;
        const auto op = makeOperator("Group", c.settings);
        EXPECT_EQ(thrownMessage([&] { evaluateOn(*op, strands, &context); }), c.message);
    }
    EvalContext context;
    // Called directly with an empty list of inputs, as there must be no strands port at all.
    EXPECT_EQ(thrownMessage([&] { makeOperator("Group")->evaluate(context, {}); }),
              "Group: strands input not connected");
}

} // namespace
} // namespace velloran
