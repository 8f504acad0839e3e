/*
 * Checks the brush list against the tool catalogue it is drawn from: same order, same texts, and
 * no entry for "select". Expected values are mostly computed from the catalogue, so a new tool
 * needs no change here.
 */
#include "app/ui/brushList.h"

#include "brush/brushToolCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::app::theme {
namespace {

TEST(brushListTest, EveryCatalogueToolButSelectInRailOrder) {
    std::vector<std::string> expected;
    for (const BrushToolInfo& tool : brushToolCatalog())
        if (tool.key != "select")
            expected.push_back(tool.key);
    std::vector<std::string> modes;
    for (const BrushListEntry& entry : brushList())
        modes.push_back(entry.mode);
    EXPECT_EQ(modes, expected);
    // As the expected list drops each "select", this also proves that the catalogue holds it
    // exactly once.
    EXPECT_EQ(modes.size(), brushToolCatalog().size() - 1);
}

TEST(brushListTest, EntriesCarryTheToolsIconGroupAndTip) {
    for (const BrushListEntry& entry : brushList()) {
        const BrushToolInfo* tool = brushTool(entry.mode);
        // Stops before the pointer is read if a mode has no tool.
        ASSERT_NE(tool, nullptr) << entry.mode;
        EXPECT_EQ(entry.icon, tool->icon);
        EXPECT_EQ(entry.group, static_cast<int>(tool->group));
        EXPECT_EQ(entry.tip, tool->label + ": " + tool->help);
    }
    const BrushListEntry* cut = findBrush("cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->group, 2);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(cut->tip.rfind("Cut: ", 0), 0u);
}

TEST(brushListTest, SelectIsNoEntryButKeepsItsLabel) {
    EXPECT_EQ(findBrush("select"), nullptr);
    EXPECT_EQ(findBrush("Comb"), nullptr);
    EXPECT_EQ(findBrush(""), nullptr);
    // A text with no label of its own, such as "x", comes back capitalised, and an empty one stays
    // empty.
    const struct {
        const char* mode;
        const char* label;
    } labels[] = {
        {"select", "Select"}, {"straighten", "Straighten"}, {"bell", "Bell"}, {"x", "X"}, {"", ""}};
    for (const auto& c : labels)
        EXPECT_EQ(brushLabel(c.mode), QString::fromLatin1(c.label)) << c.mode;
    EXPECT_EQ(brushLabel("select"), QString::fromStdString(brushTool("select")->label));
}

} // namespace
} // namespace velloran::app::theme
