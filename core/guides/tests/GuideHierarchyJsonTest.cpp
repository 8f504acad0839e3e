/*
 * Pins the JSON form of a GuideHierarchy: which texts the reader accepts, fills with defaults or
 * refuses, and the exact text the writer gives. Most round trips start from sampleHierarchy, go
 * through writeGuideHierarchy and a reader, and end in expectSameHierarchy, which compares hash,
 * text, warnings, points and tube shapes. Reading has a fast path, which returns no value for text
 * it cannot take, and a slow path, which throws the parser's error. Several tests call the two
 * directly, because they must agree on the result.
 */
#include "guides/GuideHierarchyJson.h"

#include "guides/detail/readGuideData.h"
#include "guides/tests/hierarchyFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

using nlohmann::json;
using testkit::addTestChild;
using testkit::addTestGroup;
using testkit::addTestGuide;
using testkit::sameBits;

// Only std::runtime_error is caught. The JSON library's own exceptions derive from std::exception
// instead, so one that the reader let through unwrapped would escape and fail the calling test. A
// text that reads without error gives a marker that matches no expected message.
std::string hierarchyReadError(const std::string& text) {
    try {
        readGuideHierarchy(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// A document of one group and the given guide objects.
std::string withGuides(const std::string& guides) {
    return R"({"groups":[{"id":1,"name":"a"}],"guides":[)" + guides + "]}";
}

// Has no braces of its own, so that a test can append more keys before it closes the object.
const std::string minimalGuide = R"("id":1,"group":1,"root":[0,0,0],"frameUp":[1,0,0])";

// Everything the reader fills, compared field by field.
void expectSameHierarchy(const GuideHierarchy& a, const GuideHierarchy& b) {
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(writeGuideHierarchy(a), writeGuideHierarchy(b));
    EXPECT_EQ(a.warnings, b.warnings);
    // Stops here when the counts differ, since the loop indexes both lists with the same i.
    ASSERT_EQ(a.guides.size(), b.guides.size());
    for (std::size_t i = 0; i < a.guides.size(); ++i) {
        EXPECT_TRUE(sameBits(a.guides[i].points, b.guides[i].points)) << i;
        EXPECT_EQ(a.guides[i].tube.shapeName(), b.guides[i].tube.shapeName()) << i;
        // Only the tubes of b are checked for sharing their library's shape, so a caller that
        // cares about this passes the hierarchy in question second.
        if (const auto& custom = b.guides[i].tube.custom) {
            EXPECT_EQ(custom, b.tubeShape(custom->name)) << "tubes share the library's, " << i;
        }
    }
}

// Groups in two levels, a custom shape, attributes of both kinds, a following and a locked child.
GuideHierarchy sampleHierarchy() {
    GuideHierarchy h;
    addTestGroup(h, 1, "primary");
    // The quotes, the comma and the bracket lie inside a string. Code that splits the text at
    // separators without tracking strings would cut the document in the middle of this name.
    addTestGroup(h, 4, "children, with \"quotes\" and ]", 1);
    const auto leaf = h.defineTubeShape("leaf", {{-1, -1}, {1, -1}, {0, 1}}, false);
    HierarchyGuide& p = addTestGuide(h, 7, 1, testkit::curvedStrand(0, 0, 0, 5));
    p.tube.custom = leaf;
    p.tube.width = {0.2f, 0.1f, 0.05f};
    p.attributes = {{"clump", 0.5f}, {"a],b", 1.0f}};
    p.pointAttributes["curl"] = {0, 0.25f, 0.5f, 0.75f, 1};
    p.root = {3, 0.25f, 0.5f};
    // One entry for each point. The writer's case table below shows a locked child losing
    // rootLocal and frameUpLocal when the counts differ.
    p.rootLocal = p.points;
    p.frameUpLocal = {0, 1, 0};
    // The id is 4294967301, too large for 32 bits. It has to survive the round trip whole and yet
    // leave nextGuideId alone.
    addTestGuide(h, (uint64_t{1} << 32) + 5, 1, testkit::curvedStrand(0.5f, 0, 0, 4));
    addTestChild(h, 12, 4, 7, 0.4f, -0.2f);
    HierarchyGuide& locked = addTestGuide(h, 13, 4, testkit::curvedStrand(0.1f, 0, 0, 5), 7);
    locked.locked = true;
    h.scalpTopology = 123456789;
    // A following child is written with offsets and without points. Its points are derived here,
    // so that they can be compared with those of a hierarchy read from the text.
    h.refresh(nullptr);
    return h;
}

// Text of nothing but whitespace is no valid JSON, yet it reads as an empty hierarchy and not as a
// parse error. The hash must equal that of a default-constructed one.
TEST(GuideHierarchyJson, BlankTextsAndTheEmptyObjectReadEmpty) {
    const uint64_t empty = GuideHierarchy().hash();
    for (const char* text : {"", " \t\r\n ", "{}", " { } "}) {
        const GuideHierarchy h = readGuideHierarchy(text);
        EXPECT_TRUE(h.groups.empty() && h.guides.empty()) << "'" << text << "'";
        EXPECT_EQ(h.hash(), empty) << "'" << text << "'";
    }
    EXPECT_EQ(readGuideHierarchy(R"({"groups":[{"id":2,"name":"g"}]})").groups.size(), 1u)
        << "no version reads as version 1";
}

TEST(GuideHierarchyJson, FailuresNameTheProblem) {
    const std::string prefix = "invalid guide data: ";
    // Messages are compared whole, which pins the way numbers are printed too: 3e9 appears as
    // 3000000000.0, while an integer stays bare. Ranges differ by key: 4294967296, one more than
    // 32 bits hold, is refused as a group but would be accepted as a guide id.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"[]", "guide data must be a JSON object"},
        {R"({"version":2})",
         "guide data version 2 is newer than this Velloran supports (1); update Velloran to "
         "open it"},
        {R"({"version":1.5})", "guide data version 1.5 is not a whole number"},
        {R"({"version":0})", "guide data version 0 is not valid"},
        {withGuides(R"({"id":1,"group":1,"frameUp":[1,0,0]})"),
         "[json.exception.out_of_range.403] key 'root' not found"},
        {withGuides("{" + minimalGuide + R"(,"points":[1,2,3,4]})"),
         "point array length is not a multiple of 3"},
        {withGuides(R"({"id":1e30,"group":1,"root":[0,0,0],"frameUp":[1,0,0]})"),
         "id 1e+30 is out of range"},
        {withGuides(R"({"id":1,"group":4294967296,"root":[0,0,0],"frameUp":[1,0,0]})"),
         "group 4294967296 is out of range"},
        {withGuides(R"({"id":1,"group":1,"root":[3e9,0,0],"frameUp":[1,0,0]})"),
         "root 3000000000.0 is out of range"},
        {withGuides("{" + minimalGuide + R"(,"parent":-1})"), "parent -1 is out of range"},
        {R"({"groups":[{"id":-2.5,"name":"a"}]})", "id -2.5 is out of range"},
        {R"({"groups":[{"id":1,"name":"a","parent":1e10}]})",
         "parent 10000000000.0 is out of range"},
        {R"({"scalpTopology":-3})", "scalpTopology -3 is out of range"},
        {withGuides(R"({"id":true,"group":1,"root":[0,0,0],"frameUp":[1,0,0]})"),
         "[json.exception.type_error.302] type must be number, but is boolean"},
        {withGuides(R"({"id":1,"group":1,"root":[0,0],"frameUp":[1,0,0]})"),
         "[json.exception.out_of_range.401] array index 2 is out of range"},
        {withGuides("{" + minimalGuide + R"(,"attributes":[1]})"),
         "[json.exception.type_error.302] type must be object, but is array"},
        {withGuides("{" + minimalGuide + R"(,"points":[1,2,"3"]})"),
         "[json.exception.type_error.302] type must be number, but is string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hierarchyReadError(c.text), prefix + c.message) << c.text;
}

// Fractions are cut toward zero: 7.9 gives id 7, 1.2 gives group 1, and the root's face -1.5 gives
// -1, where rounding down would give -2. The other two root values are floats and stay as they
// are.
TEST(GuideHierarchyJson, FloatIdsTruncate) {
    const GuideHierarchy h = readGuideHierarchy(
        withGuides(R"({"id":7.9,"group":1.2,"root":[-1.5,0.5,0.25],"frameUp":[1,0,0]})"));
    ASSERT_EQ(h.guides.size(), 1u);
    EXPECT_EQ(h.guides[0].id, 7u);
    EXPECT_EQ(h.guides[0].group, 1u);
    EXPECT_EQ(h.guides[0].root, (StrandRoot{-1, 0.5f, 0.25f}));
}

// The fast path reports a syntax error only by returning no value. The message the caller sees is
// therefore the slow path's, with the reader's prefix in front.
TEST(GuideHierarchyJson, OneSyntaxErrorGivesOneMessageOnBothPaths) {
    // The first guide is complete and the stray comma sits inside the second, so the outer
    // structure of the document is still intact.
    const std::string broken = withGuides("{" + minimalGuide + "},{\"id\":2,,}");
    EXPECT_FALSE(detail::readGuideDataFast(broken).has_value());
    std::string slow;
    try {
        detail::readGuideDataSlow(broken);
    } catch (const std::exception& e) {
        slow = e.what();
    }
    EXPECT_NE(slow.find("parse_error"), std::string::npos) << slow;
    EXPECT_EQ(hierarchyReadError(broken), "invalid guide data: " + slow);
    // The guide opens with a brace and closes with a bracket. Counted without regard to kind,
    // three openers meet three closers, so only a check that pairs each closer with its own opener
    // notices the mismatch.
    const std::string mismatched = withGuides("{" + minimalGuide + "]");
    EXPECT_FALSE(detail::readGuideDataFast(mismatched).has_value());
    EXPECT_NE(hierarchyReadError(mismatched).find("parse_error"), std::string::npos);
}

TEST(GuideHierarchyJson, FastAndSlowPathsReadTheSameHierarchy) {
    const std::string text = writeGuideHierarchy(sampleHierarchy());
    const std::optional<GuideHierarchy> fast = detail::readGuideDataFast(text);
    ASSERT_TRUE(fast.has_value()) << "strings holding ']' and ',' split correctly";
    const GuideHierarchy slow = detail::readGuideDataSlow(text);
    expectSameHierarchy(*fast, slow);
    // expectSameHierarchy does not compare the counters and the scalp topology directly, so they
    // are checked here.
    EXPECT_EQ(fast->nextGroupId, slow.nextGroupId);
    EXPECT_EQ(fast->nextGuideId, slow.nextGuideId);
    EXPECT_EQ(fast->scalpTopology, slow.scalpTopology);
    EXPECT_EQ(writeGuideHierarchy(*fast), text);
}

TEST(ConcurrentGuideHierarchyJson, ManyGuidesReadAlikeOnBothPaths) {
    GuideHierarchy h = sampleHierarchy();
    // Adds 200 guides with ids 100 to 299. Each id divisible by 3 takes the custom shape, and each
    // divisible by 7 gets a child, 28 in all, so plain, shaped and parent guides are mixed
    // throughout the list.
    for (uint64_t id = 100; id < 300; ++id) {
        HierarchyGuide& g =
            addTestGuide(h, id, 1, testkit::curvedStrand(0.01f * static_cast<float>(id), 0, 0, 6));
        g.attributes["clump"] = 0.001f * static_cast<float>(id);
        if (id % 3 == 0)
            g.tube.custom = h.tubeShape("leaf");
        // The child comes last in the loop body, because adding a guide may move the stored guides
        // and leave the reference g dangling.
        if (id % 7 == 0)
            addTestChild(h, id + 1000, 4, id, 0.1f, 0.2f);
    }
    // Derives the new children's points, which the comparison with h at the end relies on.
    h.refresh(nullptr);
    const std::string text = writeGuideHierarchy(h);
    const std::optional<GuideHierarchy> fast = detail::readGuideDataFast(text);
    ASSERT_TRUE(fast.has_value());
    expectSameHierarchy(*fast, detail::readGuideDataSlow(text));
    expectSameHierarchy(*fast, h);
}

TEST(GuideHierarchyJson, WrittenHierarchiesReadBack) {
    const GuideHierarchy h = sampleHierarchy();
    const GuideHierarchy back = readGuideHierarchy(writeGuideHierarchy(h));
    expectSameHierarchy(h, back);
    EXPECT_EQ(back.groups[1].name, h.groups[1].name);
    EXPECT_EQ(back.scalpTopology, 123456789u);
    // Each counter is one past the highest id that counts: group 4 gives 5 and guide 13 gives 14.
    EXPECT_EQ(back.nextGroupId, 5u);
    EXPECT_EQ(back.nextGuideId, 14u) << "ids of 2^32 and more do not count";
    EXPECT_EQ(back.guide(7)->tube.custom, back.tubeShape("leaf")) << "tubes share the library's";
    EXPECT_EQ(back.guide(7)->pointAttributes.at("curl"), h.guide(7)->pointAttributes.at("curl"));
    EXPECT_TRUE(back.warnings.empty());
}

// Refreshing on a curved scalp fills the guides with values that are not round decimals. The text
// must carry each float exactly, or the second refresh would start from slightly different numbers
// and end in other bits.
TEST(GuideHierarchyJson, ReadRefreshWriteReadOnACurvedScalp) {
    const ScalpMesh scalp = testkit::curvedScalp();
    GuideHierarchy h = readGuideHierarchy(writeGuideHierarchy(sampleHierarchy()));
    h.refresh(&scalp);
    const std::string text = writeGuideHierarchy(h);
    GuideHierarchy back = readGuideHierarchy(text);
    // Checked before the second refresh, so that this covers reading and writing alone.
    EXPECT_EQ(writeGuideHierarchy(back), text);
    back.refresh(&scalp);
    EXPECT_EQ(back.hash(), h.hash());
    for (std::size_t i = 0; i < h.guides.size(); ++i)
        EXPECT_TRUE(sameBits(back.guides[i].points, h.guides[i].points)) << i;
}

// Here the counters come from a hand-written document. Guide 4294967301 is 2^32 + 5 and is passed
// over, so the next guide id follows 7.
TEST(GuideHierarchyJson, IdCounters) {
    const GuideHierarchy h = readGuideHierarchy(
        R"({"groups":[{"id":1,"name":"a"},{"id":4,"name":"b","parent":1}],"guides":[{"id":7,)"
        R"("group":1,"root":[0,0,0],"frameUp":[1,0,0]},{"id":4294967301,"group":1,"root":[0,0,0],)"
        R"("frameUp":[1,0,0]}]})");
    EXPECT_EQ(h.nextGuideId, 8u);
    EXPECT_EQ(h.nextGroupId, 5u);
    EXPECT_EQ(h.groupLevel(4), 1);
}

TEST(GuideHierarchyJson, MissingShapesReadRoundWithOneWarningPerName) {
    const auto guide = [](int id, const char* shape) {
        return R"({"id":)" + std::to_string(id) +
               R"(,"group":1,"root":[0,0,0],"frameUp":[1,0,0],"tube":{"shape":")" + shape +
               R"("}})";
    };
    // The expected warnings are ordered by name, not by first use: 'feather' precedes 'wisp'
    // although guide 1 takes 'wisp'. Guide 4's 'crescent' also ends up with the default shape but
    // gives no warning, and 'ribbon' is a known name that reads as shape 1.
    const GuideHierarchy h = readGuideHierarchy(
        withGuides(guide(1, "wisp") + "," + guide(2, "feather") + "," + guide(3, "feather") + "," +
                   guide(4, "crescent") + "," + guide(5, "ribbon")));
    EXPECT_EQ(h.warnings,
              (std::vector<std::string>{
                  "tube shape 'feather' is not in the groom's shape library: 2 guides taking it "
                  "loaded round",
                  "tube shape 'wisp' is not in the groom's shape library: 1 guide taking it "
                  "loaded round"}));
    for (const uint64_t id : {1, 2, 4})
        EXPECT_TRUE(h.guide(id)->tube.hasDefaultShape()) << id;
    EXPECT_EQ(h.guide(5)->tube.shape, 1);
}

// An empty list counts as not given, so width keeps its default pair. A null inside a list takes
// the default for its place, which turns the twist [0.5,null] into 0.5 and 0.
TEST(GuideHierarchyJson, TubeListsReplaceTheDefaultsOnlyWhenGiven) {
    const GuideHierarchy h = readGuideHierarchy(
        withGuides("{" + minimalGuide + R"(,"tube":{"width":[],"aspect":5,"twist":[0.5,null]}},)" +
                   R"({"id":2,"group":1,"root":[0,0,0],"frameUp":[1,0,0],"tube":[1]})"));
    const TubeSpec& tube = h.guide(1)->tube;
    EXPECT_EQ(tube.width, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(tube.aspect, std::vector<float>{1.0f}) << "not an array: ignored";
    EXPECT_EQ(tube.twist, (std::vector<float>{0.5f, 0.0f}));
    EXPECT_TRUE(h.guide(2)->tube.hasDefaultShape()) << "a tube that is no object is ignored";
    // A cleared width does not survive a round trip: it comes back as the default pair.
    HierarchyGuide g;
    g.tube.width.clear();
    const GuideHierarchy written = readGuideHierarchy(withGuides(writeGuide(g).dump()));
    EXPECT_EQ(written.guides[0].tube.width, (std::vector<float>{0.1f, 0.1f}));
}

// JSON has no form for NaN or infinity, and the library writes both as null. On reading, each null
// takes the default of its own place, so lists keep their length and later values their position:
// the width {nan, 0.3} comes back as {0.1, 0.3}.
TEST(GuideHierarchyJson, NonFiniteFloatsWrittenAsNullReadAsDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    HierarchyGuide& g =
        addTestGuide(h, 1, 1, {{nan, 1, 2}, {3, std::numeric_limits<float>::infinity(), 5}});
    g.root = {0, nan, 0.5f};
    // Nulls in the three components read as the default up vector (1, 0, 0), not as a zero vector,
    // which would have no direction.
    g.frameUp = {nan, nan, nan};
    g.tube.width = {nan, 0.3f};
    g.tube.aspect = {nan};
    g.attributes["clump"] = nan;
    g.pointAttributes["curl"] = {nan, 1};
    const std::string text = writeGuideHierarchy(h);
    EXPECT_NE(text.find("null"), std::string::npos);
    const GuideHierarchy back = readGuideHierarchy(text);
    const HierarchyGuide& r = back.guides.at(0);
    EXPECT_EQ(r.points, (std::vector<Vec3f>{{0, 1, 2}, {3, 0, 5}}));
    EXPECT_EQ(r.root, (StrandRoot{0, 0.0f, 0.5f}));
    EXPECT_EQ(r.frameUp, (Vec3f{1, 0, 0}));
    EXPECT_EQ(r.tube.width, (std::vector<float>{0.1f, 0.3f}));
    EXPECT_EQ(r.tube.aspect, std::vector<float>{1.0f});
    EXPECT_EQ(r.attributes.at("clump"), 0.0f);
    EXPECT_EQ(r.pointAttributes.at("curl"), (std::vector<float>{0, 1}));
}

TEST(GuideHierarchyJson, GuideObjectsInKeyOrderWithTheirKindsKeys) {
    HierarchyGuide g;
    g.id = 7;
    g.group = 1;
    g.points = {{0, 0, 0}, {0.1f, 0, 1}};
    // Keys come out in alphabetical order, because the library's default object type is a sorted
    // map. Floats are widened to double before printing, which is why 0.1f appears as
    // 0.10000000149011612.
    EXPECT_EQ(
        writeGuide(g).dump(),
        R"({"frameUp":[1.0,0.0,0.0],"group":1,"id":7,"points":[0.0,0.0,0.0,)"
        R"(0.10000000149011612,0.0,1.0],"root":[-1,0.0,0.0],"tube":{"aspect":[1.0],)"
        R"("shape":"round","twist":[0.0],"width":[0.10000000149011612,0.10000000149011612]}})");
    // Each guide has two points, so rootLocalEntries of 2 matches the point count while 0 and 1 do
    // not. The first case shows that a following child leaves the root-local keys out even when
    // the count matches.
    const struct {
        const char* name;
        bool locked;
        std::size_t rootLocalEntries;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {"following",
         false,
         2,
         {"offsets", "parent"},
         {"points", "rootLocal", "frameUpLocal", "locked"}},
        {"locked",
         true,
         2,
         {"points", "rootLocal", "frameUpLocal", "locked", "parent"},
         {"offsets"}},
        {"locked without a root shape", true, 0, {"points"}, {"rootLocal", "frameUpLocal"}},
        {"locked, its root kept for new points",
         true,
         1,
         {"points"},
         {"rootLocal", "frameUpLocal"}},
    };
    for (const auto& c : cases) {
        HierarchyGuide child = g;
        child.parent = 3;
        child.locked = c.locked;
        // Set for the locked cases as well, so that the missing key there shows the writer
        // dropping offsets that exist.
        child.offsets = {{0.5f, 0, 0}};
        child.rootLocal.assign(child.points.begin(), child.points.begin() + c.rootLocalEntries);
        const json object = writeGuide(child);
        for (const char* key : c.present)
            EXPECT_TRUE(object.contains(key)) << c.name << ": " << key;
        for (const char* key : c.absent)
            EXPECT_FALSE(object.contains(key)) << c.name << ": " << key;
    }
}

// Holds the text of a whole document to the dumps of its single guides, joined by commas. The two
// must agree byte for byte, so a change to number or string output in one has to be made in the
// other.
TEST(GuideHierarchyJson, GuideTextsAreTheLibrarysDumpsOfTheirObjects) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GuideHierarchy h = sampleHierarchy();
    // With these emptied, the document shrinks to groups, guides and version, and the expected
    // text can be put together by hand. A scalp topology of zero is not written.
    h.groups.clear();
    h.tubeShapes.clear();
    h.scalpTopology = 0;
    // Gathers values whose text form is easy to get different: a very small and a very large
    // float, negative zero, NaN, keys that need escapes, a key with a two-byte UTF-8 character,
    // and an empty list.
    HierarchyGuide& odd = addTestGuide(h, 77, 1, {{1e-30f, -0.0f, 3e38f}, {nan, 1, 2}});
    odd.attributes = {{"tab\there", 1.5f}, {"quote\"", -2.0f}, {"caf\xc3\xa9", nan}};
    odd.pointAttributes["empty"] = {};
    odd.root = {-1, 1.0f / 3.0f, 0.1f};
    odd.tube.width.clear();
    odd.rootLocal = {{1, 2, 3}, {4, 5, 6}};
    odd.locked = true;
    for (uint64_t id = 100; id < 160; ++id) // enough to be written in parallel runs
        addTestGuide(h, id, 1, testkit::curvedStrand(0, 0.01f * static_cast<float>(id), 0, 3));
    std::string expected = R"({"groups":[],"guides":[)";
    for (std::size_t i = 0; i < h.guides.size(); ++i)
        expected += (i == 0 ? "" : ",") + writeGuide(h.guides[i]).dump();
    expected += R"(],"version":1})";
    EXPECT_EQ(writeGuideHierarchy(h), expected);
}

// The keys groups, guides and version are written even for an empty hierarchy, whereas
// scalpTopology and tubeShapes appear only once they hold something.
TEST(GuideHierarchyJson, DocumentLayout) {
    EXPECT_EQ(writeGuideHierarchy(GuideHierarchy()), R"({"groups":[],"guides":[],"version":1})");
    GuideHierarchy h;
    // Parent 1 names no group in this hierarchy; the writer puts the number out as it stands.
    addTestGroup(h, 2, "g", 1);
    h.scalpTopology = 5;
    h.defineTubeShape("tri", {{-1, -1}, {1, -1}, {0, 1}}, false);
    const std::string text = writeGuideHierarchy(h);
    // Only the start and the end of the text are compared, which leaves the numbers of the shape's
    // outline unchecked.
    EXPECT_TRUE(text.starts_with(R"({"groups":[{"id":2,"name":"g","parent":1}],"guides":[],)"
                                 R"("scalpTopology":5,"tubeShapes":[{"name":"tri","points":[)"))
        << text;
    EXPECT_TRUE(text.ends_with(R"("smooth":false}],"version":1})")) << text;
}

TEST(GuideHierarchyJson, PointArrays) {
    EXPECT_TRUE(readPointArray(json::array()).empty());
    // The flat list is taken in threes, and a null counts as 0: 4.5, null, 6 becomes the point
    // (4.5, 0, 6).
    EXPECT_EQ(readPointArray(json::parse("[1,2,3,4.5,null,6]")),
              (std::vector<Vec3f>{{1, 2, 3}, {4.5f, 0, 6}}));
    EXPECT_EQ(writePointArray({{1, 2, 3}}).dump(), "[1.0,2.0,3.0]");
    // Called directly, the function throws the library's own exception; the prefixed message
    // belongs to readGuideHierarchy.
    EXPECT_THROW(readPointArray(json::object()), json::type_error);
}

} // namespace
} // namespace velloran
