/*
 * Pins down the shortcut table and its filtering by host. Rows are turned into text, so that one
 * comparison covers all their fields and a failure prints them readably. Sample rows, flags,
 * repeated ids and group headings are checked on the whole table, and the filter is then checked
 * against lists of row indexes for a range of masks.
 */
#include "app/ui/ShortcutTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

std::string shortcutRowText(const ShortcutRow& row) {
    return row.id + " | " + row.group + " | " + row.keys + " | " + row.description + " | " +
           std::to_string(row.hosts) + (row.flag ? " | flag" : "");
}

// A heading is added whenever the group differs from the previous row's. A group split in two
// would therefore be listed twice and fail the comparison with the expected headings.
std::vector<std::string> shortcutGroupHeadings(const std::vector<ShortcutRow>& rows) {
    std::vector<std::string> headings;
    for (const ShortcutRow& row : rows)
        if (headings.empty() || headings.back() != row.group)
            headings.push_back(row.group);
    return headings;
}

const std::vector<std::string> shortcutHelpHeadings{"File", "Modes", "Brush", "Viewport", "Graph"};

TEST(ShortcutTableTest, HoldsTheRowsInTableOrderAndIsBuiltOnce) {
    const std::vector<ShortcutRow>& table = shortcutTable();
    // Stops the test on a different size, because the rows below are read by index without a
    // bounds check.
    ASSERT_EQ(table.size(), 45u);
    // The same address on a second call shows that the table is not built again.
    EXPECT_EQ(&shortcutTable(), &table);

    // The number after the description is the host mask: 7 is 1 | 2 | 4, a row that holds for all
    // three hosts.
    const struct {
        std::size_t index;
        const char* text;
    } rows[] = {
        {0, "file.open | File | Ctrl+O | Open a groom | 2"},
        {5, "file.undo | File | Ctrl+Z / Ctrl+Y | Undo / redo (Ctrl+Shift+Z redoes too) | 2"},
        {6, "file.undo | File | Ctrl+Z / Ctrl+Shift+Z | Undo / redo the groom's edits | 4"},
        {8, "modes | Modes | Ctrl+1 / 2 / 3 / 4 | Groom / Look / Cards / Export mode | 2"},
        {10, "brush.radius | Brush | B + drag | The brush radius | 7 | flag"},
        {14, "brush.invert | Brush | Ctrl (stroke) | The opposite effect (Ctrl+Length shrinks, "
             "Ctrl+Lift lays down...) | 7"},
        {24, "view.escape | Viewport | Esc | Close the graph; leave the brush | 2"},
        {31, "graph.add | Graph | Tab | Add a node at the cursor | 5"},
        {44, "graph.menu | Graph | Right-click | The node's or the graph's menu | 3"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(shortcutRowText(table[row.index]), row.text) << "row " << row.index;

    std::set<std::size_t> flagged;
    std::map<std::string, int> idCounts;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].flag)
            flagged.insert(i);
        ++idCounts[table[i].id];
        // Each row needs at least one of the bits 1, 2 and 4 and no other; a row with 0 could not
        // be found with any mask.
        EXPECT_TRUE(table[i].hosts >= 1 && table[i].hosts <= 7) << shortcutRowText(table[i]);
    }
    EXPECT_EQ(flagged, (std::set<std::size_t>{10, 12, 18, 19, 20}));
    std::map<std::string, int> repeated;
    for (const auto& [id, count] : idCounts)
        if (count > 1)
            repeated[id] = count;
    // A repeated id gives one action different keys per host: file.undo is row 5 for host 2 and
    // row 6 for host 4.
    EXPECT_EQ(repeated, (std::map<std::string, int>{
                            {"brush.leave", 2}, {"brush.menu", 2}, {"file.undo", 2}}));
    // Each heading once: the rows of a group are contiguous.
    EXPECT_EQ(shortcutGroupHeadings(table), shortcutHelpHeadings);
}

// Lists the rows that remain when some are left out, which is shorter where a mask keeps most of
// them. The 45 must follow the table's size.
std::vector<std::size_t> shortcutRowsBut(const std::set<std::size_t>& left) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < 45; ++i)
        if (!left.contains(i))
            rows.push_back(i);
    return rows;
}

TEST(ShortcutTableTest, FilteringByHostCopiesTheRowsThatHoldThereInTableOrder) {
    // A mask keeps the rows that share any bit with it, so 1 | 4 gives the union: 21 rows of host
    // 1 and 4 more of host 4 make 25. Masks 0 and 8 meet no row's bits.
    const struct {
        int mask;
        std::vector<std::size_t> rows;
    } cases[] = {
        {shortcutHostApp, shortcutRowsBut({6, 20, 21, 22, 23, 31})},
        {1, {10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 22, 31, 32, 33, 35, 36, 37, 38, 40, 43, 44}},
        {4, {6, 10, 12, 14, 15, 16, 17, 18, 21, 23, 31, 35, 36}},
        {1 | 4,
         shortcutRowsBut({0, 1, 2, 3, 4, 5, 7, 8, 9, 24, 25, 26, 27, 28, 29, 30, 34, 39, 41, 42})},
        {7, shortcutRowsBut({})},
        {0, {}},
        {8, {}},
    };
    const std::vector<ShortcutRow>& table = shortcutTable();
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (std::size_t i : c.rows)
            expected.push_back(shortcutRowText(table[i]));
        std::vector<std::string> filtered;
        for (const ShortcutRow& row : shortcutsFor(c.mask))
            filtered.push_back(shortcutRowText(row));
        EXPECT_EQ(filtered, expected) << "mask " << c.mask;
    }
}

TEST(ShortcutTableTest, ThisApplicationsRowsListEveryHeadingOnceInOrder) {
    const std::vector<ShortcutRow> rows = shortcutsFor(shortcutHostApp);
    // 45 rows less the 6 that lack this host's bit.
    EXPECT_EQ(rows.size(), 39u);
    EXPECT_EQ(shortcutGroupHeadings(rows), shortcutHelpHeadings);
}

} // namespace
} // namespace velloran::app
