/*
 * Pins the table of built-in functions and the lookups over it: ids, names, opcodes, kinds and
 * help texts. The ids matter beyond the table, since compiled Call instructions carry them, so a
 * renumbered entry changes what code means. The expected values are written out by hand, and
 * adding or moving an entry means updating the order list, the counts and the first and last names
 * here together.
 */
#include "expression/BuiltinFunction.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velloran {
namespace {

TEST(BuiltinFunction, TableHoldsEveryIdOnceInTableOrder) {
    // The position in this list is the table position and the number is the id; the two differ
    // from the seventh entry on, where id 15 follows 5.
    const std::vector<int> idsInTableOrder = {
        0,   1,   2,   3,   4,   5,  15, 48, 47,  49,  51, 50, 52, 53, 36, 37, 38, 39, 40,
        41,  6,   7,   42,  14,  11, 12, 43, 45,  8,   9,  25, 26, 10, 13, 16, 17, 18, 44,
        27,  28,  46,  21,  22,  32, 19, 57, 33,  23,  58, 34, 35, 54, 55, 29, 30, 31, 56,
        20,  62,  24,  83,  84,  85, 86, 87, 88,  100, 89, 90, 91, 92, 93, 94, 95, 96, 97,
        98,  99,  101, 102, 103, 67, 68, 69, 70,  71,  73, 74, 72, 75, 77, 78, 80, 81, 79,
        104, 105, 107, 61,  63,  59, 60, 64, 108, 109, 65, 66, 76, 82, 106};
    const auto table = builtinTable();
    // Stops the test on a size mismatch, before the loop indexes both lists by the same entry.
    ASSERT_EQ(table.size(), idsInTableOrder.size());
    std::set<int> seen;
    for (std::size_t entry = 0; entry < table.size(); ++entry) {
        EXPECT_EQ(table[entry].id, idsInTableOrder[entry]) << "entry " << entry;
        seen.insert(table[entry].id);
        EXPECT_EQ(builtinEntry(table[entry].id).name, table[entry].name);
    }
    // 110 distinct ids from 0 to 109 leave no gap, and as the list is also 110 long, none repeats.
    EXPECT_EQ(seen.size(), 110u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 109);
}

// A typed entry needs a letter for the longest call it accepts, so the signature's length is
// maxArgs, not minArgs.
TEST(BuiltinFunction, TypedEntriesHaveASignatureLetterPerArgument) {
    for (const BuiltinFunction& entry : builtinTable()) {
        if (entry.kind != BuiltinTyped)
            continue;
        EXPECT_EQ(entry.signature.size(), static_cast<std::size_t>(entry.maxArgs)) << entry.name;
        EXPECT_GE(entry.minArgs, 1) << entry.name;
    }
}

// Lookup is case-sensitive and gives -1 for an unknown or empty name. Aliases share an id, as deg
// and degrees do with 28. noise gives 24, which stands before 66 and 82 in the table, the ids its
// other argument forms compile to.
TEST(BuiltinFunction, LooksNamesUpInTableOrderThroughTheAliases) {
    const struct {
        const char* name;
        int id;
    } cases[] = {{"noise", 24},  {"deg", 28},    {"degrees", 28}, {"rad", 27}, {"norm", 70},
                 {"dist", 71},   {"swatch", 59}, {"vmap", 109},   {"sin", 0},  {"curve", 104},
                 {"nosuch", -1}, {"", -1},       {"Sin", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(builtinId(c.name), c.id) << c.name;
}

// An opcode is not the id (25 maps to 23), and a valid id such as 48 may have none. Ids just
// outside the table, -1 and 110, also give -1 instead of being looked up.
TEST(BuiltinFunction, GpuCodesAndKinds) {
    EXPECT_EQ(builtinOpcode(0), 0);
    EXPECT_EQ(builtinOpcode(25), 23);
    EXPECT_EQ(builtinOpcode(32), 30);
    EXPECT_EQ(builtinOpcode(48), -1);
    EXPECT_EQ(builtinOpcode(109), -1);
    EXPECT_EQ(builtinOpcode(110), -1);
    EXPECT_EQ(builtinOpcode(-1), -1);
    EXPECT_TRUE(isScalarBuiltin(24));
    EXPECT_TRUE(isScalarBuiltin(65));
    EXPECT_FALSE(isScalarBuiltin(67));
    EXPECT_FALSE(isScalarBuiltin(104));
    EXPECT_FALSE(isScalarBuiltin(110));
}

TEST(BuiltinFunction, DocumentedListHasEveryPublicEntry) {
    const auto documented = documentedBuiltins();
    // cmap's id 109 is the 105th in the order list above, so the count and the last name agree in
    // leaving out the five entries after it.
    ASSERT_EQ(documented.size(), 105u);
    EXPECT_EQ(documented.front().name, "sin");
    EXPECT_TRUE(documented.front().runsOnGpu);
    EXPECT_EQ(documented.back().name, "cmap");
    EXPECT_TRUE(documented.back().givesVector);
    for (const BuiltinHelp& help : documented) {
        EXPECT_FALSE(help.help.empty()) << help.name;
        EXPECT_EQ(help.name.find(' '), std::string_view::npos) << help.name;
        if (help.name == "mod") {
            EXPECT_EQ(help.help, "Remainder, always positive (Velloran's)");
        }
        if (help.name == "normalize") {
            EXPECT_TRUE(help.givesVector);
        }
        if (help.name == "sind") {
            EXPECT_FALSE(help.runsOnGpu);
        }
    }
}

TEST(BuiltinFunction, ScriptOnlyHelpTable) {
    const auto table = builtinHelpTable();
    ASSERT_EQ(table.size(), 4u);
    const char* names[] = {"strandPoint", "guidePoint", "scalpNormal", "closestOnScalp"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].name, names[i]);
        EXPECT_EQ(table[i].minArgs, 1);
        EXPECT_EQ(table[i].maxArgs, 1);
        EXPECT_TRUE(table[i].givesVector);
        EXPECT_FALSE(table[i].runsOnGpu);
    }
    EXPECT_EQ(table[2].help, "The scalp's normal at the point nearest p");
}

} // namespace
} // namespace velloran
