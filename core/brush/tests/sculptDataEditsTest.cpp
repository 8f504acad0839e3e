/*
 * Checks the edits on the JSON text that keeps sculpting by node path: renaming, copying, removing
 * and listing nodes. Most cases start from the shared kSection and parse the result back, so they
 * compare data and not formatting; the cases that match nothing compare the text itself.
 */
#include "brush/sculptDataEdits.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using Keys = std::vector<SculptKey>;

// One guide, id 1, with one key; only the length factor varies, so it shows which node an entry
// came from.
SculptEdits editsOf(float lengthScale) {
    return SculptEdits{{{1, Keys{{0.5f, 0, 0, lengthScale}}}}};
}

// A, A/x, AB and B, told apart by their length factors; deliberately not in the writer's form.
const std::string kSection =
    SculptEdits::toJson(
        {{"A", editsOf(2)}, {"A/x", editsOf(3)}, {"AB", editsOf(4)}, {"B", editsOf(5)}}) +
    " ";

TEST(sculptDataEdits, RenamedPathMatchesTheNodeAndWhatIsNestedUnderIt) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* expected;
    };
    // An empty result means no match. "AB" begins with "A" but has no slash after it, so it is
    // another node; only whole path parts count.
    const Case cases[] = {
        {"A", "A", "B", "B"}, {"A/x", "A", "B", "B/x"}, {"A/x/y", "A", "C/D", "C/D/x/y"},
        {"AB", "A", "B", ""}, {"A", "A/x", "B", ""},    {"x/A", "A", "B", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamedPath(c.name, c.from, c.to), c.expected) << c.name << " " << c.from;
}

TEST(sculptDataEdits, RenamesMoveAndCopiesKeepTheSources) {
    // The target B already exists with factor 5. Both the rename and the copy replace it with A's
    // factor 2.
    EXPECT_EQ(SculptEdits::fromJson(renameSculptNodes(kSection, "A", "B")),
              (SculptData{{"B", editsOf(2)}, {"B/x", editsOf(3)}, {"AB", editsOf(4)}}));
    EXPECT_EQ(SculptEdits::fromJson(copySculptNode(kSection, "A", "B")),
              (SculptData{{"A", editsOf(2)},
                          {"A/x", editsOf(3)},
                          {"AB", editsOf(4)},
                          {"B", editsOf(2)},
                          {"B/x", editsOf(3)}}));
    // Pairs apply in order: the second sees what the first made.
    EXPECT_EQ(
        SculptEdits::fromJson(renameSculptNodes(kSection, {{"AB", "C"}, {"C", "D"}})),
        (SculptData{{"A", editsOf(2)}, {"A/x", editsOf(3)}, {"B", editsOf(5)}, {"D", editsOf(4)}}));
    // A rename into its own subtree finds every match before storing any.
    SculptData nested{{"A", editsOf(2)}, {"A/x", editsOf(3)}};
    // Storing A at A/x at once would overwrite factor 3 before it had moved on to A/x/x.
    EXPECT_TRUE(renameSculptEntries(nested, "A", "A/x", false));
    EXPECT_EQ(nested, (SculptData{{"A/x", editsOf(2)}, {"A/x/x", editsOf(3)}}));
}

TEST(sculptDataEdits, EditsThatMatchNothingReturnTheirInputByteForByte) {
    // kSection ends in a space that the writer would not put there, so parsing and writing it
    // again without need would show up here.
    EXPECT_EQ(renameSculptNodes(kSection, "A", "A"), kSection);
    EXPECT_EQ(renameSculptNodes(kSection, "", "B"), kSection);
    EXPECT_EQ(renameSculptNodes(kSection, "Z", "B"), kSection);
    EXPECT_EQ(renameSculptNodes(kSection, {}), kSection);
    EXPECT_EQ(copySculptNode(kSection, "A/y", "C"), kSection);
    EXPECT_EQ(withoutSculptNode(kSection, "A/"), kSection);
    EXPECT_EQ(withoutSculptNode("", "A"), "");
    SculptData data = SculptEdits::fromJson(kSection);
    EXPECT_FALSE(renameSculptEntries(data, "", "B", true));
    EXPECT_EQ(data, SculptEdits::fromJson(kSection));
}

TEST(sculptDataEdits, RemovesOneNodeAndListsTheSculptedOnes) {
    // Removal takes the exact name only: A/x stays, although a rename of A would have moved it.
    EXPECT_EQ(SculptEdits::fromJson(withoutSculptNode(kSection, "A")),
              (SculptData{{"A/x", editsOf(3)}, {"AB", editsOf(4)}, {"B", editsOf(5)}}));
    EXPECT_EQ(withoutSculptNode(SculptEdits::toJson({{"s", editsOf(2)}}), "s"), "{}");
    EXPECT_EQ(sculptedNodes(kSection), (std::vector<std::string>{"A", "A/x", "AB", "B"}));
    // The node is in the text, but its guide's two numbers do not count as sculpting, so it is
    // left out without an error.
    EXPECT_EQ(sculptedNodes(R"({"s":{"guides":{"1":[1,2]}}})"), std::vector<std::string>{});
    EXPECT_THROW(sculptedNodes("[]"), std::invalid_argument);
    EXPECT_THROW(renameSculptNodes("{", "A", "B"), std::invalid_argument);
}

} // namespace
} // namespace velloran
