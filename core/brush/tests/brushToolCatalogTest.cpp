/*
 * Pins down the brush tool catalogue as a user sees it: texts, order, icons, default strengths,
 * settings and groups. The expected values are written out in full, so a change to the catalogue
 * must be made here as well. Rows are looked up by key or by group, and the setting keys they list
 * must exist in the separate setting catalogue. Lookups with unknown keys or group values must
 * give null or empty results.
 */
#include "brush/brushToolCatalog.h"
#include "brush/brushSettingCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using Keys = std::vector<std::string>;

// Every tool text as the catalogue must show it, row by row.
const char* const kToolTexts[][3] = {
    {"place", "Place",
     "Click the scalp for a guide; drag to place many, spaced. New guides copy their neighbors' "
     "shape. With a child group picked, places children by hand (each follows the nearest "
     "parent)."},
    {"draw", "Draw", "Press on the scalp and draw a guide's shape."},
    {"part", "Part",
     "Draw a part freehand on the scalp: hair does not mix across it, and the Part node opens it."},
    {"flow", "Flow",
     "Drag on the scalp to lay direction arrows; drag over arrows to comb them (Ctrl: erase); or "
     "place whorls and other sinks hair turns around. The Flow node lays short hair along them: "
     "vellus, fur, brows, no guides needed."},
    {"comb", "Comb",
     "Drag guides along the stroke, roots pinned (Stretch: they get longer or shorter as you "
     "pull)."},
    {"slide", "Slide",
     "Move roots along the scalp; guides keep their shape (fix a root without redrawing)."},
    {"smooth", "Smooth", "Take kinks out, lengths kept."},
    {"straighten", "Straighten",
     "Relax guides toward the straight line along their root direction."},
    {"lift", "Lift", "Stand guides up toward their root normal (negative: lay them down)."},
    {"twist", "Twist", "Swing guides around their root (negative: the other way)."},
    {"curl", "Curl", "Curl guides toward the tip (negative: the other way)."},
    {"attract", "Attract", "Pull tips together toward the brush center (negative: push apart)."},
    {"direction", "Direction",
     "Turn guides about their roots toward the way you stroke, lengths kept (Ctrl: away from it)."},
    {"noise", "Noise",
     "Add smooth random jitter along guides, the same pattern each stroke builds up (negative or "
     "Ctrl: smooth it out)."},
    {"shape", "Shape",
     "Paint guides' tubes near the brush: Width grows them (Ctrl shrinks), Flatness flattens them "
     "toward a ribbon (Ctrl rounds them), Twist turns them about the guide (Ctrl the other way); "
     "Shift smooths what it paints along the guides. Children and Fill Tubes strands follow."},
    {"cut", "Cut", "Trim guides where the brush touches them (Ctrl grows)."},
    {"length", "Length", "Grow guides evenly (negative: shorten)."},
    {"erase", "Erase",
     "Remove what the brush touches: guides (with their children), parts and flow arrows (choose "
     "below). Not the scattered hair itself: to take hair away, paint the density map holding Ctrl "
     "(Maps > New map > For: Setting: Density > Create)."},
    {"paint", "Paint",
     "Paint the map picked in the list toward the value, or a color map toward the color in the "
     "channels ticked (Ctrl: a gray map toward 0, or 1 when the value is 0; a color map toward the "
     "inverse color; Shift+drag: smooth). Guide maps paint over the guides, scalp maps over the "
     "scalp. Maps > New map > For: Setting: Density (Width, Length...) > Create makes a map a "
     "setting reads: Ctrl on the density map removes hair."},
    {"select", "Select",
     "Click a guide or drag a box around guides (Shift: toggle, Ctrl: deselect, Ctrl+Shift: add): "
     "the rest freeze, so brushes work on the selection; a pick of nothing unfreezes every guide. "
     "With symmetry, the mirror "
     "guides are picked too."},
    {"freeze", "Freeze",
     "Paint the freeze mask: brushes leave frozen guides alone (they draw blue). Ctrl: unfreeze."},
};

TEST(brushToolCatalog, EveryLabelAndHelpText) {
    const std::vector<BrushToolInfo>& tools = brushToolCatalog();
    // A fatal check, because the loop indexes both tables by the same i and would run past the end
    // of the shorter one.
    ASSERT_EQ(tools.size(), std::size(kToolTexts));
    for (std::size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(tools[i].key, kToolTexts[i][0]) << i;
        EXPECT_EQ(tools[i].label, kToolTexts[i][1]) << tools[i].key;
        EXPECT_EQ(tools[i].help, kToolTexts[i][2]) << tools[i].key;
    }
}

TEST(brushToolCatalog, RowsKnowTheirOrderIconGroupAndSettings) {
    const std::vector<BrushToolInfo>& tools = brushToolCatalog();
    for (std::size_t i = 0; i < tools.size(); ++i) {
        // A row's order is its index, so inserting a tool shifts the order of those after it,
        // including the 19 expected for select below.
        EXPECT_EQ(tools[i].order, static_cast<int32_t>(i));
        EXPECT_EQ(tools[i].icon, tools[i].key);
        EXPECT_FALSE(tools[i].settings.empty()) << tools[i].key;
        // Each key a row lists must be found by brushSetting, which ties this catalogue to the one
        // for settings.
        for (const std::string& key : tools[i].settings)
            EXPECT_NE(brushSetting(key), nullptr) << tools[i].key << " shows " << key;
    }
    ASSERT_NE(brushTool("select"), nullptr);
    EXPECT_EQ(brushTool("select")->order, 19);
    // Comparing addresses shows that the lookup returns the catalogue's own row and not a copy.
    EXPECT_EQ(brushTool("select"), &tools[19]);
    // Lookup is by exact key: "Place" is the label of the row whose key is "place", so it finds
    // nothing.
    EXPECT_EQ(brushTool("Place"), nullptr);
    EXPECT_EQ(brushTool(""), nullptr);

    // Joining the rows into one string checks strength, direction and row order together, and a
    // failure shows the whole table. 0.5 is exact in a float, so comparing with == is sound. The
    // tools marked "both" are those whose help text describes a negative strength.
    std::string strengths;
    for (const BrushToolInfo& row : tools)
        strengths += row.key + (row.defaultStrength == 0.5f ? " half" : " one") +
                     (row.worksBothWays ? " both, " : ", ");
    EXPECT_EQ(strengths, "place one, draw one, part one, flow one, comb one, slide one, "
                         "smooth half, straighten half, lift half both, twist half both, curl "
                         "half both, attract half both, direction half, noise half both, shape "
                         "half both, cut one, length one both, erase one, paint half, select "
                         "one, freeze one, ");

    // These lists are compared in order as well as content. Beside comb, shape has no collide, and
    // paint has neither collide nor strengthProfile.
    EXPECT_EQ(
        brushTool("shape")->settings,
        (Keys{"radius", "strength", "falloff", "falloffProfile", "strengthProfile", "symmetry",
              "selectedOnly", "pressure", "frontFacingOnly", "tubeChannel", "tube"}));
    EXPECT_EQ(brushTool("paint")->settings,
              (Keys{"radius", "strength", "falloff", "falloffProfile", "symmetry", "selectedOnly",
                    "pressure", "frontFacingOnly", "map", "smoothStrength"}));
    EXPECT_EQ(
        brushTool("comb")->settings,
        (Keys{"radius", "strength", "falloff", "falloffProfile", "strengthProfile", "symmetry",
              "selectedOnly", "pressure", "collide", "frontFacingOnly", "stretch", "targets"}));
    // Checking just the last entry keeps the tool's own setting at the end of its list without
    // fixing the rest.
    EXPECT_EQ(brushTool("erase")->settings.back(), "erases");
    EXPECT_EQ(brushTool("freeze")->settings.back(), "freezeMask");
    // Place lists a spacing for its new guides but no radius, strength or falloff.
    EXPECT_EQ(brushTool("place")->settings,
              (Keys{"symmetry", "collide", "newGuides", "spacing", "soloNewGuides", "tube"}));
}

TEST(brushToolCatalog, ShowsAndGroups) {
    EXPECT_TRUE(brushTool("cut")->shows("collide"));
    for (const char* key : {"paint", "freeze", "shape"})
        EXPECT_FALSE(brushTool(key)->shows("collide")) << key;
    // Runs over the whole catalogue, so a new tool in the shape group must show strengthProfile,
    // and one in another group must not. Slide is the one exception.
    for (const BrushToolInfo& row : brushToolCatalog())
        EXPECT_EQ(row.shows("strengthProfile"),
                  row.group == BrushGroup::shape && row.key != "slide")
            << row.key;
    // A row without settings shows nothing, and the empty key does not count as a match.
    BrushToolInfo empty;
    EXPECT_FALSE(empty.shows(""));

    // Collects the keys in the order brushToolsInGroup returns them, so the checks below cover
    // order within a group too.
    const auto keysOf = [](BrushGroup group) {
        Keys keys;
        for (const BrushToolInfo* row : brushToolsInGroup(group))
            keys.push_back(row->key);
        return keys;
    };
    EXPECT_EQ(keysOf(BrushGroup::create), (Keys{"place", "draw", "part", "flow"}));
    EXPECT_EQ(keysOf(BrushGroup::trim), (Keys{"cut", "length", "erase"}));
    EXPECT_EQ(keysOf(BrushGroup::paint), Keys{"paint"});
    EXPECT_EQ(keysOf(BrushGroup::guides), (Keys{"select", "freeze"}));
    // The group sizes 4, 11, 3, 1 and 2 add up to the 21 rows, so each tool belongs to one group.
    EXPECT_EQ(keysOf(BrushGroup::shape).size(), 11u);
    // The enum has five groups, so 5 is the first value past the end; it must give an empty list.
    EXPECT_TRUE(keysOf(static_cast<BrushGroup>(5)).empty());

    // brushGroups sets the order of the groups, and the joined string checks order and names at
    // once.
    std::string names;
    for (const BrushGroup group : brushGroups())
        names += brushGroupName(group) + " ";
    EXPECT_EQ(names, "Create Shape Trim Paint Guides ");
    EXPECT_EQ(brushGroupName(static_cast<BrushGroup>(5)), "");
    // A negative value must be caught as well as one that is too large, so the name lookup needs
    // both bounds.
    EXPECT_EQ(brushGroupName(static_cast<BrushGroup>(-1)), "");
}

} // namespace
} // namespace velloran
