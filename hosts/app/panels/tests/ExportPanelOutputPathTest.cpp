/*
 * Checks how the export panel derives its output line from the groom, the chosen target and Binary
 * .glb. Cases run as lists of steps on a new panel, and the line is compared after each step
 * because the next name is built from it. A change of target or of Binary .glb takes known endings
 * off the line and adds those of the target, while a path typed by hand stays as typed. The
 * functions that join a path and map targets to keys are checked on their own.
 */
#include "exportPanelFixtures.h"

#include "app/panels/exportOutputPath.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <tuple>
#include <vector>

namespace velloran::app::paneltest {
namespace {

// Positions in the panel's target table, in the same order as the keys checked at the end. They
// run from 0 to 5, so 6 and -1 are the nearest indices outside it.
constexpr int alembicTarget = 0, usdTarget = 1, unrealTarget = 2, cardsTarget = 3, unityTarget = 4,
              mapsTarget = 5;

// One step of a case: a sync of a groom file, a path typed, a target chosen, or Binary .glb set.
struct PathStep {
    enum Kind { Sync, Type, Target, Glb } kind;
    QString text;
    // A target index for Target, 0 or 1 for Glb, and unused by the other kinds.
    int value = 0;
    QString expected;
};

struct PathCase {
    const char* name;
    std::vector<PathStep> steps;
};

PathStep syncStep(const char* path, const char* expected) {
    return {PathStep::Sync, path, 0, expected};
}
PathStep typeStep(const char* path) { return {PathStep::Type, path, 0, path}; }
PathStep targetStep(int index, const char* expected) {
    return {PathStep::Target, {}, index, expected};
}
PathStep glbStep(bool on, const char* expected) { return {PathStep::Glb, {}, on, expected}; }

class ExportPanelOutputPath : public ExportPanelTest {};

TEST_F(ExportPanelOutputPath, FollowsTheGroomAndTheTarget) {
    // Old endings come off before new ones go on: hair_unreal_alembic.abc loses .abc and both
    // target suffixes and becomes hair_usd.usda, while _v2 is no target suffix and stays. The maps
    // target adds neither suffix nor extension, so the .v2 in grooms/hair.v2 must not be taken for
    // an extension on the way back to Alembic. Binary .glb starts ticked, so setting it to false
    // is a change in each case that does so.
    const std::vector<PathCase> cases{
        {"a groom's names per target",
         {syncStep("grooms/hair.groom", "grooms/hair_alembic.abc"),
          targetStep(usdTarget, "grooms/hair_usd.usda"),
          targetStep(unrealTarget, "grooms/hair_unreal.abc"),
          targetStep(cardsTarget, "grooms/hair_cards.glb"),
          glbStep(false, "grooms/hair_cards.gltf"), glbStep(true, "grooms/hair_cards.glb"),
          targetStep(unityTarget, "grooms/hair_unity.abc"), targetStep(mapsTarget, "grooms/hair"),
          targetStep(alembicTarget, "grooms/hair_alembic.abc")}},
        {"a groom opened under Unreal",
         {targetStep(unrealTarget, ""), syncStep("grooms/hair.groom", "grooms/hair_unreal.abc"),
          targetStep(cardsTarget, "grooms/hair_cards.glb")}},
        {"a user's own name keeps its stem",
         {typeStep("out/final_v2.abc"), targetStep(usdTarget, "out/final_v2_usd.usda"),
          targetStep(alembicTarget, "out/final_v2_alembic.abc")}},
        {"no folder is added", {typeStep("hair.abc"), targetStep(usdTarget, "hair_usd.usda")}},
        {"every target suffix comes off",
         {typeStep("hair_unreal_alembic.abc"), targetStep(usdTarget, "hair_usd.usda")}},
        {"an empty line stays empty",
         {targetStep(usdTarget, ""), targetStep(mapsTarget, ""), glbStep(false, "")}},
        {"Binary .glb rewrites under any target",
         {typeStep("out/a.abc"), glbStep(false, "out/a_alembic.abc")}},
        {"the same groom keeps a typed path, another groom replaces it",
         {syncStep("grooms/hair.groom", "grooms/hair_alembic.abc"), typeStep("mine/custom.abc"),
          syncStep("grooms/hair.groom", "mine/custom.abc"),
          syncStep("grooms/fur.groom", "grooms/fur_alembic.abc")}},
        {"no groom leaves the line",
         {typeStep("mine/custom.abc"), syncStep("", "mine/custom.abc")}},
        {"a dotted groom name survives the maps target",
         {syncStep("grooms/hair.v2.groom", "grooms/hair.v2_alembic.abc"),
          targetStep(mapsTarget, "grooms/hair.v2"),
          targetStep(alembicTarget, "grooms/hair.v2_alembic.abc"),
          targetStep(mapsTarget, "grooms/hair.v2"), targetStep(mapsTarget, "grooms/hair.v2"),
          glbStep(false, "grooms/hair.v2"), targetStep(cardsTarget, "grooms/hair.v2_cards.gltf")}},
        {"indices outside the table change nothing",
         {syncStep("grooms/hair.groom", "grooms/hair_alembic.abc"),
          targetStep(6, "grooms/hair_alembic.abc"), targetStep(-1, "grooms/hair_alembic.abc")}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel gives each case the default target and no groom. The child widgets are
        // looked up afterwards, as the old ones go with the old panel.
        panel = std::make_unique<ExportPanel>();
        panel->show();
        auto* output = child<QLineEdit>("output");
        auto* binary = child<QCheckBox>("binaryGlb");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const PathStep& step = c.steps[i];
            switch (step.kind) {
            case PathStep::Sync:
                panel->syncDocument(!step.text.isEmpty(), 1, false, 1, 1, step.text);
                break;
            case PathStep::Type:
                output->clear();
                // Key events make the line edit report an edit by the user, which setText would
                // not.
                QTest::keyClicks(output, step.text);
                break;
            case PathStep::Target:
                panel->setFormat(step.value);
                break;
            case PathStep::Glb:
                binary->setChecked(step.value != 0);
                break;
            }
            EXPECT_EQ(output->text(), step.expected) << "step " << i;
        }
    }
}

TEST_F(ExportPanelOutputPath, OutOfRangeTargetsKeepTheTargetAndItsSections) {
    // A target other than the first, so a fall back to index 0 would show.
    panel->setFormat(mapsTarget);
    panel->setFormat(6);
    panel->setFormat(-1);
    EXPECT_EQ(panel->format(), mapsTarget);
    EXPECT_TRUE(child<QWidget>("mapsGroup")->isVisibleTo(panel.get()));
    EXPECT_EQ(child<QLineEdit>("output")->placeholderText(), "Output folder/name");
}

TEST_F(ExportPanelOutputPath, ATypedCardsNameSetsBinaryGlbByItsSuffix) {
    auto* output = child<QLineEdit>("output");
    auto* binary = child<QCheckBox>("binaryGlb");
    // The rows run in order on one panel, so each starts from the tick the last one left. Under
    // cards, .gltf unticks the box and .glb in either case ticks it; .obj, and .glb under USD,
    // leave it unticked.
    const std::tuple<int, const char*, bool> rows[] = {
        {cardsTarget, "out/hero.gltf", false}, {cardsTarget, "out/hero.GLB", true},
        {cardsTarget, "out/hero.gltf", false}, {cardsTarget, "out/hero.obj", false},
        {usdTarget, "out/hero.glb", false},    {cardsTarget, "out/hero.glb", true}};
    panel->setFormat(cardsTarget);
    for (const auto& [index, typed, checked] : rows) {
        // Chosen before typing, because a change of target rewrites the line.
        panel->setFormat(index);
        output->clear();
        QTest::keyClicks(output, typed);
        EXPECT_EQ(binary->isChecked(), checked) << typed;
        // A tick set by the typed suffix must not rebuild the name, which would turn out/hero.glb
        // into out/hero_cards.glb.
        EXPECT_EQ(output->text(), typed) << "the typed name stays";
    }
}

TEST_F(ExportPanelOutputPath, TheExtensionFollowsTheTargetAndBinaryGlb) {
    const std::tuple<int, bool, const char*> rows[] = {
        {alembicTarget, true, "abc"}, {usdTarget, true, "usda"},    {unrealTarget, false, "abc"},
        {cardsTarget, true, "glb"},   {cardsTarget, false, "gltf"}, {unityTarget, true, "abc"},
        {mapsTarget, true, ""},       {mapsTarget, false, ""}};
    for (const auto& [index, binary, extension] : rows) {
        child<QCheckBox>("binaryGlb")->setChecked(binary);
        panel->setFormat(index);
        EXPECT_EQ(panel->fileExtension(), extension) << index << " " << binary;
    }
}

TEST(exportOutputName, LeavesOutAnEmptyOrDotFolderAndJoinsARootOnce) {
    // An empty folder or "." adds nothing in front of the name, and "/" already ends in a slash,
    // so no second one follows it.
    EXPECT_EQ(exportOutputName("", "hair", 0, true), "hair_alembic.abc");
    EXPECT_EQ(exportOutputName(".", "hair", 5, true), "hair");
    EXPECT_EQ(exportOutputName("/", "hair", 1, true), "/hair_usd.usda");
    EXPECT_EQ(exportOutputName("a/b", "hair", 3, false), "a/b/hair_cards.gltf");
}

TEST(exportFormatKeys, NameTheSixTargetsBothWays) {
    const QStringList keys{"alembic", "usd", "unreal", "cards", "unity", "maps"};
    for (int i = 0; i < keys.size(); ++i) {
        // Starts outside the table, so a call that reports success without writing the index fails
        // the check.
        int index = -1;
        EXPECT_TRUE(isExportFormat(keys[i], &index)) << keys[i].toStdString();
        EXPECT_EQ(index, i);
        EXPECT_EQ(exportFormatKey(i), keys[i]);
    }
    // Keys are matched by case, and a refusal must leave the caller's value alone. 7 is no target
    // index, so a write would show.
    int untouched = 7;
    EXPECT_FALSE(isExportFormat("Alembic", &untouched));
    EXPECT_FALSE(isExportFormat("fbx", &untouched));
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(exportFormatKey(-1), "");
    EXPECT_EQ(exportFormatKey(6), "");
}

} // namespace
} // namespace velloran::app::paneltest
