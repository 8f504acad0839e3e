/*
 * Pins the colours, numbers and flags that the theme accessors return under the four built-in
 * themes and under small test-only ones. One dimension of each theme table follows builtInThemes,
 * so a single index selects both the name to make current and the values to compare. The accessors
 * take no theme argument: the theme tests first make one current through ScopedTheme and then call
 * them. Adding or reordering a built-in theme therefore means changing the name list and the
 * tables together. The tests on TestThemesTest cover what shows when a theme leaves a value out.
 */
#include "themeFixtures.h"

#include "app/ui/brushColors.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"

#include <QColor>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace velloran::app::theme {
namespace {

// What callers pass to the accessors that take a fallback.
const QColor callerColor(1, 2, 3);

// One accessor with its results in the four themes. `read` is a call to make later, not a colour:
// it has to run once a theme is current, while `expected` holds values that do not depend on the
// theme.
struct AccessorRow {
    const char* accessor;
    std::function<QColor()> read;
    std::array<QColor, 4> expected; // playful, charcoal, polar, studio
};

// Accessors without parameters are listed by name; those that take a fallback are wrapped in a
// lambda that passes callerColor. A cell holding callerColor thus means that the accessor hands
// the caller's colour back in that theme.
std::vector<AccessorRow> accessorRows() {
    // Shared by the three glass themes. Charcoal lightens its own blue instead: lighter(115)
    // multiplies the HSV value by 1.15, so the 212 of #7C9CD4 becomes about 244.
    const QColor glassBlueLight(110, 164, 255);
    // A default QColor is invalid, which here stands for no outline. colorsNear matches it only
    // with another invalid colour.
    const QColor invalid;
    // Mixed cells are rounded, for which colorsNear leaves one step. Charcoal's textSoft is 237 -
    // 74 / 3 = 212.3, listed as 213; its textDim is 237 - 148 / 3 = 187.7, listed as 188; its
    // linkColor is 245 - 0.35 * 8 = 242.2. Playful's errorColor takes #FF4D4F a quarter toward
    // white: green 77 + 178 / 4 = 121.5, blue 79 + 176 / 4 = 123. Eight-digit literals put alpha
    // first, so #382ECC8F is playful's emerald at alpha 56 of 255.
    return {
        {"red", red, {hex("#FF4D4F"), hex("#D9736C"), hex("#D9564F"), hex("#C0605C")}},
        {"yellow", yellow, {hex("#FFC53D"), hex("#D4B26A"), hex("#D6B060"), hex("#C9A85C")}},
        {"blue", blue, {hex("#2F7BF6"), hex("#7C9CD4"), hex("#6B5CFF"), hex("#5B8DB8")}},
        {"emerald", emerald, {hex("#2ECC8F"), hex("#6DB897"), hex("#4DB38A"), hex("#5FA38A")}},
        {"white", white, {hex("#F5F5F7"), hex("#F5F5F5"), hex("#D8D8D8"), hex("#D6D8DB")}},
        {"purple", purple, {hex("#A36BFF"), hex("#A493D6"), hex("#9A88FF"), hex("#8D7BB0")}},
        {"emeraldDim",
         emeraldDim,
         {hex("#382ECC8F"), hex("#386DB897"), hex("#384DB38A"), hex("#385FA38A")}},
        {"background",
         background,
         {QColor(23, 24, 27), hex("#171717"), QColor(23, 24, 27), QColor(23, 24, 27)}},
        {"panelFill",
         panelFill,
         {QColor(31, 32, 37, 184), hex("#1F1F1F"), QColor(31, 32, 37, 184),
          QColor(31, 32, 37, 184)}},
        {"floatingFill",
         floatingFill,
         {QColor(31, 32, 37, 252), hex("#1F1F1F"), QColor(31, 32, 37, 252),
          QColor(31, 32, 37, 252)}},
        {"sheetFill",
         sheetFill,
         {QColor(31, 32, 37, 252), hex("#1F1F1F"), QColor(31, 32, 37, 252),
          QColor(31, 32, 37, 252)}},
        {"panelOutline", panelOutline, {invalid, hex("#2E2E2E"), invalid, invalid}},
        {"text",
         text,
         {QColor(243, 241, 236), hex("#EDEDED"), QColor(243, 241, 236), QColor(243, 241, 236)}},
        // Charcoal mixes its text (237) a third and two thirds toward textDim (163).
        {"textSoft",
         textSoft,
         {QColor(217, 213, 205), QColor(213, 213, 213), QColor(217, 213, 205),
          QColor(217, 213, 205)}},
        {"textDim",
         textDim,
         {QColor(184, 180, 172), QColor(188, 188, 188), QColor(184, 180, 172),
          QColor(184, 180, 172)}},
        {"textMuted",
         textMuted,
         {QColor(143, 139, 132), hex("#A3A3A3"), QColor(143, 139, 132), QColor(143, 139, 132)}},
        {"blueLight",
         blueLight,
         {glassBlueLight, hex("#7C9CD4").lighter(115), glassBlueLight, glassBlueLight}},
        {"emeraldLight",
         emeraldLight,
         {QColor(126, 226, 184), hex("#6DB897").lighter(115), QColor(126, 226, 184),
          QColor(126, 226, 184)}},
        {"redLight",
         redLight,
         {QColor(255, 122, 124), hex("#D9736C").lighter(115), QColor(255, 122, 124),
          QColor(255, 122, 124)}},
        {"renderAccent",
         renderAccent,
         {QColor(229, 56, 59), hex("#F5F5F5"), QColor(229, 56, 59), QColor(229, 56, 59)}},
        // Charcoal: its accent (245) 35 % toward its text (237).
        {"linkColor",
         linkColor,
         {QColor(127, 178, 255), QColor(242, 242, 242), QColor(127, 178, 255),
          QColor(127, 178, 255)}},
        {"selectedFill",
         [] { return selectedFill(callerColor); },
         {callerColor, hex("#F5F5F5"), callerColor, callerColor}},
        {"selectedText",
         [] { return selectedText(callerColor); },
         {callerColor, hex("#0A0A0A"), callerColor, callerColor}},
        {"accent",
         [] { return accent(callerColor); },
         {callerColor, hex("#F5F5F5"), callerColor, callerColor}},
        {"accentText",
         [] { return accentText(callerColor); },
         {callerColor, hex("#0A0A0A"), callerColor, callerColor}},
        // Glass themes: their red a quarter of the way to white.
        {"errorColor",
         errorColor,
         {QColor(255, 121, 123), hex("#D9736C"), QColor(226, 128, 123), QColor(208, 136, 133)}},
        {"raisedFill",
         raisedFill,
         {hex("#32353C"), hex("#262626"), hex("#1F1F1F"), hex("#36383C")}},
        {"hoverFill", hoverFill, {hex("#3C4048"), hex("#333333"), hex("#2A2A2A"), hex("#404347")}},
        {"warning", warning, {hex("#FFC53D"), hex("#D4B26A"), hex("#D6B060"), hex("#C9A85C")}},
        {"sliderColor",
         [] { return sliderColor(callerColor); },
         {callerColor, hex("#A3A3A3"), hex("#3619CC"), hex("#4F86B0")}},
        {"ink",
         ink,
         {QColor(27, 26, 23), QColor(27, 26, 23), QColor(27, 26, 23), QColor(27, 26, 23)}},
        {"washFaint",
         washFaint,
         {hex("#0FFFFFFF"), hex("#0FFFFFFF"), hex("#0FFFFFFF"), hex("#0FFFFFFF")}},
        {"washLight",
         washLight,
         {hex("#14FFFFFF"), hex("#14FFFFFF"), hex("#14FFFFFF"), hex("#14FFFFFF")}},
        {"washSoft",
         washSoft,
         {hex("#1FFFFFFF"), hex("#1FFFFFFF"), hex("#1FFFFFFF"), hex("#1FFFFFFF")}},
        {"trackColor",
         trackColor,
         {hex("#1FFFFFFF"), hex("#1FFFFFFF"), hex("#1FFFFFFF"), hex("#1FFFFFFF")}},
        {"washStrong",
         washStrong,
         {hex("#2EFFFFFF"), hex("#2EFFFFFF"), hex("#2EFFFFFF"), hex("#2EFFFFFF")}},
        {"graphDriven",
         graphDriven,
         {hex("#D67AD6"), hex("#C08BC8"), hex("#A060A8"), hex("#B07AB0")}},
        {"graphError",
         graphError,
         {hex("#FF4D4F"), hex("#D9736C"), hex("#D9564F"), hex("#C0605C")}},
        {"graphNote", graphNote, {hex("#9BA1AB"), hex("#A3A3A3"), hex("#7B7B7B"), hex("#8A8E94")}},
        {"graphReads",
         graphReads,
         {hex("#2F7BF6"), hex("#7C9CD4"), hex("#6B5CFF"), hex("#5B8DB8")}},
        {"graphWarning",
         graphWarning,
         {hex("#FFC53D"), hex("#D4B26A"), hex("#B8892E"), hex("#C9A85C")}},
        {"graphWrites",
         graphWrites,
         {hex("#F0A050"), hex("#D6A06A"), hex("#C0783A"), hex("#C98A5A")}},
        {"nodeBody", nodeBody, {hex("#2A2C31"), hex("#1F1F1F"), hex("#141414"), hex("#2D2F32")}},
        {"nodeBorder",
         nodeBorder,
         {hex("#2A2C31"), hex("#2E2E2E"), hex("#262626"), hex("#1A1B1D")}},
        {"nodeSelected",
         nodeSelected,
         {hex("#F5F5F7"), hex("#F5F5F5"), hex("#8070FF"), hex("#E0B455")}},
        {"graphColor selected",
         [] { return graphColor("selected", callerColor); },
         {hex("#F5F5F7"), hex("#F5F5F5"), hex("#8070FF"), hex("#E0B455")}},
        {"graphColor of a key no theme holds",
         [] { return graphColor("canvas", callerColor); },
         {callerColor, callerColor, callerColor, callerColor}},
    };
}

TEST(themeColorsTest, EveryAccessorGivesItsValueInEachBuiltInTheme) {
    for (std::size_t theme = 0; theme < builtInThemes.size(); ++theme) {
        // Named so that it lives to the end of the loop body: an unnamed temporary would put the
        // previous theme back before the first accessor ran.
        const ScopedTheme current(builtInThemes[theme]);
        // The comparison is colorsNear and not EXPECT_EQ because lightened and mixed colours can
        // be a rounding step away from their cells.
        for (const AccessorRow& row : accessorRows())
            EXPECT_TRUE(colorsNear(row.read(), row.expected[theme]))
                << row.accessor << " in " << builtInThemes[theme].toStdString();
    }
}

TEST(themeColorsTest, GraphNumbersAndHeaderStyle) {
    // Indexed like builtInThemes, so studio has the 6. Whole numbers this small are exact in a
    // double, which lets EXPECT_EQ compare them.
    const std::array<double, 4> radii{14, 12, 12, 6};
    const std::array<bool, 4> tinted{false, true, true, true};
    for (std::size_t theme = 0; theme < builtInThemes.size(); ++theme) {
        const ScopedTheme current(builtInThemes[theme]);
        EXPECT_EQ(nodeCornerRadius(), radii[theme]) << builtInThemes[theme].toStdString();
        EXPECT_EQ(tintedHeaders(), tinted[theme]) << builtInThemes[theme].toStdString();
    }
}

// Category ids in table order, with each theme's colour and the built-in one.
struct CategoryRow {
    std::string id;
    std::array<const char*, 4> themed; // playful, charcoal, polar, studio
    // Shows when the current theme has no colour for the id. It need not equal playful's: deform
    // has (110, 170, 250) here, while playful's #6FA8FF is (111, 168, 255).
    QColor builtIn;
};

const std::vector<CategoryRow> categoryRows{
    {"source", {"#2ECC8F", "#6DB897", "#5FA88C", "#5FA38A"}, QColor(72, 190, 170)},
    {"grow", {"#4FD1C5", "#5EB0AA", "#5E9E9A", "#6AA7A0"}, QColor(79, 209, 197)},
    {"shape", {"#2F7BF6", "#7C9CD4", "#6B5CFF", "#5B8DB8"}, QColor(90, 150, 240)},
    {"deform", {"#6FA8FF", "#8AA6D6", "#7A9CC8", "#6E93BC"}, QColor(110, 170, 250)},
    {"collide", {"#5CC4D6", "#7FB3BD", "#6AA2AE", "#6A9DA8"}, QColor(100, 180, 200)},
    {"look", {"#FFC53D", "#D4B26A", "#9A88FF", "#8D7BB0"}, QColor(170, 120, 240)},
    {"motion", {"#78C8FF", "#86AEDB", "#6C94C8", "#6FA3C8"}, QColor(120, 200, 255)},
    {"feathers", {"#FFC857", "#D6B877", "#C2A15C", "#C9A55A"}, QColor(226, 186, 90)},
    {"color", {"#FF7AB6", "#CF84A8", "#B07A98", "#B07A95"}, QColor(255, 122, 182)},
    {"convert", {"#FF8A5C", "#D48F6A", "#C48A5E", "#C98A5A"}, QColor(240, 140, 95)},
    {"field", {"#A36BFF", "#A493D6", "#A07AC0", "#B07AB0"}, QColor(214, 122, 214)},
    {"utility", {"#8A93A0", "#8C8C8C", "#7B7B7B", "#7E858D"}, QColor(140, 148, 158)},
    {"games", {"#5EC8FF", "#68B4D4", "#5A9EC4", "#5AA9C9"}, QColor(90, 200, 230)},
    {"output", {"#F5F5F7", "#E5E5E5", "#C8A760", "#C9A85C"}, QColor(255, 255, 255)},
};
// Zero-based index of the "utility" row above. Inserting or moving a row ahead of it means
// changing this number, or unknown ids would be compared with another category's colour.
constexpr std::size_t utilityRow = 11;

TEST(themeColorsTest, NodeCategoriesReadTheThemeAndOthersCountAsUtility) {
    for (std::size_t theme = 0; theme < builtInThemes.size(); ++theme) {
        const ScopedTheme current(builtInThemes[theme]);
        for (const CategoryRow& row : categoryRows)
            EXPECT_EQ(nodeCategoryColor(row.id), hex(row.themed[theme]))
                << row.id << " in " << builtInThemes[theme].toStdString();
        // No row has the id "compound", so it must get the utility colour, which is #8A93A0 in
        // playful.
        EXPECT_EQ(nodeCategoryColor("compound"), hex(categoryRows[utilityRow].themed[theme]));
        // Ids are compared exactly.
        EXPECT_EQ(nodeCategoryColor("Deform"), hex(categoryRows[utilityRow].themed[theme]));
    }
}

TEST_F(TestThemesTest, NodeCategoriesAThemeLeavesOutHaveTheirBuiltInColour) {
    // This theme gives no category colours, so what nodeCategoryColor returns can only come from
    // its own built-in table.
    const ScopedTheme bare(QStringLiteral("bare"));
    for (const CategoryRow& row : categoryRows)
        EXPECT_EQ(nodeCategoryColor(row.id), row.builtIn) << row.id;
    // Both fallbacks apply in turn: the unknown id counts as utility, and utility then takes its
    // built-in colour, the one in row 11.
    EXPECT_EQ(nodeCategoryColor("compound"), QColor(140, 148, 158));
}

TEST(themeColorsTest, PortTypesInAnyCaseAndTheRestAsCurves) {
    // Strands, Guides, Mesh, Field, Curve, Curves, Value in each theme.
    const std::array<std::array<const char*, 7>, 4> ports{{
        {"#FFC53D", "#2F7BF6", "#2ECC8F", "#A36BFF", "#FF4D4F", "#D2D6DE", "#7CC8B4"},
        {"#D4B26A", "#7C9CD4", "#6DB897", "#A493D6", "#D9736C", "#C4C4C4", "#7CC8B4"},
        {"#C8A760", "#6B5CFF", "#5FA88C", "#A07AC0", "#D0C070", "#B0B0B0", "#7CC8B4"},
        {"#C9A85C", "#5B8DB8", "#5FA38A", "#B07AB0", "#D8C66A", "#B8BCC4", "#7CC8B4"},
    }};
    // Spellings of each type, in the column order of `ports`. "curve" and "curves" are two types
    // with different colours, #FF4D4F and #D2D6DE in playful, so the singular must not end up in
    // the default. "strand" is not a type name and gets the colour of curves, not that of strands.
    const std::array<std::vector<std::string>, 7> names{{
        {"strands", "Strands", "STRANDS"},
        {"guides", "Guides"},
        {"mesh", "Mesh"},
        {"field", "Field"},
        {"curve", "Curve"},
        {"curves", "Curves", "", "strand", "unknown"},
        {"value", "VALUE"},
    }};
    for (std::size_t theme = 0; theme < builtInThemes.size(); ++theme) {
        const ScopedTheme current(builtInThemes[theme]);
        // One index selects both the spellings and the column of colours, so the two tables must
        // stay in step.
        for (std::size_t port = 0; port < names.size(); ++port)
            for (const std::string& name : names[port])
                EXPECT_EQ(portColor(name), hex(ports[theme][port]))
                    << "'" << name << "' in " << builtInThemes[theme].toStdString();
    }
}

// Checks two accessors over the same group numbers. Outside the groups brushKindColor gives the
// theme's blue, while brushColor gives the light blue in the glass themes and the plain blue in
// charcoal.
TEST(themeColorsTest, BrushGroupColours) {
    // Groups 0 to 4, then one outside the groups; the same for -1.
    const std::array<std::array<QColor, 6>, 4> kind{{
        {hex("#2ECC8F"), hex("#2F7BF6"), hex("#FF4D4F"), hex("#FFC53D"), hex("#F5F5F7"),
         hex("#2F7BF6")},
        {hex("#D4D4D4"), hex("#D4D4D4"), hex("#D4D4D4"), hex("#D4D4D4"), hex("#F5F5F5"),
         hex("#7C9CD4")},
        {hex("#B4B4B4"), hex("#B4B4B4"), hex("#B4B4B4"), hex("#B4B4B4"), hex("#D8D8D8"),
         hex("#6B5CFF")},
        {hex("#7FA89A"), hex("#7E9CB8"), hex("#B08784"), hex("#B8A474"), hex("#D6D8DB"),
         hex("#5B8DB8")},
    }};
    // These three are the same in playful, polar and studio and equal their text, blueLight and
    // redLight in accessorRows. Groups 0 and 3 of brushColor still differ by theme, as they follow
    // its emerald and yellow.
    const QColor glassText(243, 241, 236);
    const QColor glassBlue(110, 164, 255);
    const QColor glassRed(255, 122, 124);
    const std::array<std::array<QColor, 6>, 4> brush{{
        {hex("#2ECC8F"), glassBlue, glassRed, hex("#FFC53D"), glassText, glassBlue},
        {hex("#D4D4D4"), hex("#D4D4D4"), hex("#D4D4D4"), hex("#D4D4D4"), hex("#EDEDED"),
         hex("#7C9CD4")},
        {hex("#4DB38A"), glassBlue, glassRed, hex("#D6B060"), glassText, glassBlue},
        {hex("#5FA38A"), glassBlue, glassRed, hex("#C9A85C"), glassText, glassBlue},
    }};
    for (std::size_t theme = 0; theme < builtInThemes.size(); ++theme) {
        const ScopedTheme current(builtInThemes[theme]);
        // Group 5 is the first number past the groups, and column 5 holds the colour for numbers
        // outside them. The checks for -1 below use the same column, so both ends of the range are
        // covered.
        for (int group = 0; group < 6; ++group) {
            EXPECT_EQ(brushKindColor(group), kind[theme][group])
                << "group " << group << " in " << builtInThemes[theme].toStdString();
            EXPECT_EQ(brushColor(group), brush[theme][group])
                << "group " << group << " in " << builtInThemes[theme].toStdString();
        }
        EXPECT_EQ(brushKindColor(-1), kind[theme][5]);
        EXPECT_EQ(brushColor(-1), brush[theme][5]);
    }
}

// The samples bracket the switch between the two text colours without fixing its exact place: mid
// grey still gets white text, full yellow already gets ink.
TEST(themeColorsTest, ReadableTextIsInkOnlyOnLightBackgrounds) {
    EXPECT_EQ(readableText(QColor(255, 255, 255)), QColor(27, 26, 23));
    EXPECT_EQ(readableText(QColor(255, 255, 0)), QColor(27, 26, 23));
    EXPECT_EQ(readableText(QColor(0, 0, 0)), QColor(255, 255, 255));
    EXPECT_EQ(readableText(QColor(128, 128, 128)), QColor(255, 255, 255));
    EXPECT_EQ(readableText(QColor(0, 0, 255)), QColor(255, 255, 255));
}

TEST(themeColorsTest, MixIsOpaqueAndLinearInEachChannel) {
    // The alphas 10 and 20 must not reach the result, whose expected alpha is 255. Halfway between
    // 0 and 255 is 127.5, so 128 needs the one-step tolerance.
    EXPECT_TRUE(colorsNear(mix(QColor(0, 0, 0, 10), QColor(255, 255, 255, 20), 0.5),
                           QColor(128, 128, 128)));
    // A quarter of the way moves red from 200 to 150 and blue from 0 to 50, while green stays at
    // 100 because both ends agree.
    EXPECT_TRUE(
        colorsNear(mix(QColor(200, 100, 0), QColor(0, 100, 200), 0.25), QColor(150, 100, 50)));
    // At the ends nothing is rounded, so weights 0 and 1 must return the first and the second
    // colour exactly.
    EXPECT_EQ(mix(QColor(10, 20, 30), QColor(200, 100, 0), 0), QColor(10, 20, 30));
    EXPECT_EQ(mix(QColor(10, 20, 30), QColor(200, 100, 0), 1), QColor(200, 100, 0));
}

TEST_F(TestThemesTest, APanelOutlineFallsBackToTheBorderOutsideGlass) {
    const ScopedTheme flat(QStringLiteral("flat"));
    EXPECT_EQ(panelOutline(), hex("#2E3137"));
    // Stacks on `flat`. Locals are destroyed in reverse order, so this one puts "flat" back first
    // and `flat` then restores the theme from before the test.
    const ScopedTheme edgeless(QStringLiteral("edgeless"));
    EXPECT_FALSE(panelOutline().isValid());
}

TEST_F(TestThemesTest, ThemesWithoutColoursGiveTheFallbacks) {
    const ScopedTheme bare(QStringLiteral("bare"));
    // These accessors carry a colour of their own for a theme that gives none, so their callers
    // get a valid colour even here.
    EXPECT_EQ(raisedFill(), QColor(58, 60, 66));
    EXPECT_EQ(hoverFill(), QColor(70, 72, 79));
    EXPECT_EQ(graphWrites(), QColor(240, 160, 80));
    EXPECT_EQ(errorColor(), QColor(255, 122, 124)); // the glass red light
    // Without a theme's slider colours the caller's colour comes back unchanged.
    EXPECT_EQ(sliderColor(callerColor), callerColor);
    EXPECT_EQ(nodeCornerRadius(), 14);
    EXPECT_FALSE(tintedHeaders());
    // These accessors have no fallback, so a caller has to expect an invalid colour from them. The
    // braced list compiles only while the functions share one signature.
    for (const auto& read : {red, warning, nodeBody, nodeSelected, graphReads})
        EXPECT_FALSE(read().isValid());
    EXPECT_FALSE(portColor("strands").isValid());
}

} // namespace
} // namespace velloran::app::theme
