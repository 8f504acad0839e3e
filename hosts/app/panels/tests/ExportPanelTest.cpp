/*
 * Checks how the export panel's controls depend on each other and end up in the ExportOptions it
 * gathers. Picking a target decides which sections are shown, the synced document decides whether
 * a frame range can be used, and options() reads the controls at the moment it is called. The
 * tests therefore set controls in the order a user could, syncing an animated groom before
 * checking the range, and gather again after each change. Visibility is compared as a fixed row of
 * flags, so the tables here rely on the order of the names in the fixture below.
 */
#include "exportPanelFixtures.h"

#include "app/document/ExportOptions.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <array>
#include <optional>

namespace velloran::app::paneltest {
namespace {

// Adds a snapshot of the visible sections and an animated document to the panel tests. The flags
// are positional: the first is the frame range and the last the first frame's box.
class ExportPanelSections : public ExportPanelTest {
protected:
    // Which of the target-dependent parts are shown, in the order of the table below.
    std::array<bool, 8> shownParts() const {
        // The index here is the index in the tables of expected flags, so a name that is added or
        // moved needs the same change in each row, the array's size and the loop's bound.
        const char* names[] = {"frameRange", "density",    "engineGroup", "unrealGroup",
                               "unityGroup", "cardsGroup", "mapsGroup",   "firstFrame"};
        std::array<bool, 8> shown{};
        for (int i = 0; i < 8; ++i)
            shown[i] = child<QWidget>(names[i])->isVisibleTo(panel.get());
        return shown;
    }
    // An animated groom, so that "Frame range" can be checked.
    void syncAnimated() { panel->syncDocument(true, 3, true, 1, 48, "grooms/hair.groom"); }
};

TEST_F(ExportPanelSections, ANewPanelShowsAlembicWithTheFrameGridAndDensityOnly) {
    // Nothing has been synced or clicked yet, so these are the states the constructor leaves.
    EXPECT_EQ(panel->format(), 0);
    EXPECT_TRUE(child<RoundButton>("target_alembic")->isChecked());
    for (const char* other :
         {"target_usd", "target_unreal", "target_cards", "target_unity", "target_maps"})
        EXPECT_FALSE(child<RoundButton>(other)->isChecked()) << other;
    // The description repeats the tool tip of the chosen target, so the two texts can't drift
    // apart.
    EXPECT_EQ(child<QLabel>("description")->text(),
              child<RoundButton>("target_alembic")->toolTip());
    EXPECT_TRUE(child<QLabel>("description")->text().startsWith("Every strand as Alembic"));
    EXPECT_EQ(child<QLineEdit>("output")->placeholderText(), "Output file");
    EXPECT_EQ(shownParts(),
              (std::array<bool, 8>{true, true, false, false, false, false, false, true}));
    EXPECT_FALSE(child<QSpinBox>("firstFrame")->isEnabled()) << "the range is off";
}

TEST_F(ExportPanelSections, EachTargetShowsTheSectionsItReads) {
    // A target's button and the parts expected after clicking it, in the order of shownParts().
    struct Row {
        const char* button;
        std::array<bool, 8> shown;
    };
    // The order matters: cards and maps, which have no frame range, stand between targets that
    // have one, so the frame controls have to go away and come back within the same panel.
    const Row rows[] = {
        {"target_usd", {true, true, false, false, false, false, false, true}},
        {"target_unreal", {true, true, true, true, false, false, false, true}},
        // One baked frame: no frame range, and no greyed boxes of one either.
        {"target_cards", {false, false, false, false, false, true, false, false}},
        {"target_unity", {true, true, true, false, true, false, false, true}},
        {"target_maps", {false, false, false, false, false, false, true, false}},
        {"target_alembic", {true, true, false, false, false, false, false, true}},
    };
    syncAnimated();
    // Checked once for all rows. The check has to survive the targets that hide the range, or the
    // boxes would not be enabled again for the Unity row that follows the cards.
    child<QCheckBox>("frameRange")->setChecked(true);
    for (const Row& row : rows) {
        click(row.button);
        EXPECT_EQ(shownParts(), row.shown) << row.button;
        EXPECT_TRUE(child<RoundButton>(row.button)->isChecked()) << row.button;
        // The first flag is the frame range itself; its boxes and labels have to agree with it.
        const bool frames = row.shown[0];
        EXPECT_EQ(child<QSpinBox>("firstFrame")->isEnabled(), frames) << row.button;
        EXPECT_EQ(child<QDoubleSpinBox>("frameStep")->isEnabled(), frames) << row.button;
        for (const QWidget* part : {static_cast<QWidget*>(child<QSpinBox>("lastFrame")),
                                    static_cast<QWidget*>(child<QDoubleSpinBox>("frameStep"))})
            EXPECT_EQ(part->isVisibleTo(panel.get()), frames) << row.button;
        // The labels are found by their text, and the other labels of the panel are passed over.
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            if (!QStringList{"From", "to", "Step"}.contains(label->text()))
                continue;
            EXPECT_EQ(label->isVisibleTo(panel.get()), frames)
                << row.button << " " << label->text().toStdString();
        }
    }
    click("target_maps");
    EXPECT_EQ(child<QLineEdit>("output")->placeholderText(), "Output folder/name");
    EXPECT_TRUE(child<QLabel>("description")->text().startsWith("The cards' maps"));
}

TEST_F(ExportPanelSections, ClickingTheCheckedTargetKeepsItChecked) {
    // The second click lands on a button that is already checked. A plain checkable button would
    // toggle off and leave no target chosen.
    click("target_unreal");
    click("target_unreal");
    EXPECT_TRUE(child<RoundButton>("target_unreal")->isChecked());
    EXPECT_EQ(panel->format(), 2);
}

TEST_F(ExportPanelSections, GathersTheFramesFromTheRangeOnlyWhileItIsCheckedAndEnabled) {
    // A static groom at frame 7: the range can't be used, so the current frame is both start and
    // end, with a step of 1.
    panel->syncDocument(true, 7, false, 1, 1, "grooms/hair.groom");
    ExportOptions options = panel->options();
    EXPECT_EQ(options.frameStart, 7.0);
    EXPECT_EQ(options.frameEnd, 7.0);
    EXPECT_EQ(options.frameStep, 1.0);

    syncAnimated();
    child<QCheckBox>("frameRange")->setChecked(true);
    child<QSpinBox>("firstFrame")->setValue(10);
    // The last frame is set below the first. The gathered end is raised to the start, so 10 to 5
    // becomes the single frame 10.
    child<QSpinBox>("lastFrame")->setValue(5);
    child<QDoubleSpinBox>("frameStep")->setValue(0.5);
    options = panel->options();
    EXPECT_EQ(options.frameStart, 10.0);
    EXPECT_EQ(options.frameEnd, 10.0) << "never below the first";
    EXPECT_EQ(options.frameStep, 0.5);

    // This target hides and disables the range, yet options() still reads its boxes as long as it
    // is checked; visibility alone doesn't change what is gathered.
    click("target_cards");
    options = panel->options();
    EXPECT_EQ(options.frameStart, 10.0) << "a hidden range is still gathered";
    EXPECT_EQ(options.frameStep, 0.5);

    // Now the boxes are ignored, though they still hold 10, 5 and 0.5: the current frame 3 from
    // the animated sync takes their place, and the step falls back to 1.
    child<QCheckBox>("frameRange")->setChecked(false);
    options = panel->options();
    EXPECT_EQ(options.frameStart, 3.0);
    EXPECT_EQ(options.frameEnd, 3.0);
    EXPECT_EQ(options.frameStep, 1.0);
}

TEST_F(ExportPanelSections, GathersEveryControlIntoItsField) {
    // Gathered before any control is touched and without a document, so these are the values an
    // export gets if the user changes nothing.
    const ExportOptions defaults = panel->options();
    EXPECT_EQ(defaults.density, 1.0f);
    EXPECT_TRUE(defaults.groomGroups);
    EXPECT_TRUE(defaults.guides);
    // Empty is a third state beside true and false; the "auto" choice gives it.
    EXPECT_FALSE(defaults.shafts.has_value());
    EXPECT_EQ(defaults.cardsResolution, 0);
    EXPECT_EQ(defaults.maps.resolution, 2048);
    EXPECT_EQ(defaults.maps.formatOverride, "tga");
    EXPECT_EQ(defaults.maps.bitDepthOverride, 8);
    EXPECT_EQ(defaults.maps.padding, -1);
    EXPECT_EQ(defaults.maps.supersample, 1);
    EXPECT_EQ(defaults.maps.nameTemplate, "{name}_{map}");
    EXPECT_EQ(defaults.mapPreset.name, "Unreal Hair Cards");

    // Where a default was checked above, the new value differs from it, so a control that isn't
    // read shows up as an unchanged field.
    child<ValueSlider>("density")->setValue(0.25);
    child<QCheckBox>("groomGroups")->setChecked(false);
    child<QCheckBox>("guides")->setChecked(false);
    child<QCheckBox>("featherGuides")->setChecked(true);
    child<QCheckBox>("iridescenceAsAo")->setChecked(true);
    child<QDoubleSpinBox>("barbDensity")->setValue(0.4);
    child<QDoubleSpinBox>("barbWidth")->setValue(3);
    child<QDoubleSpinBox>("scale")->setValue(0.01);
    child<QSpinBox>("pointsPerStrand")->setValue(2);
    child<QSpinBox>("barbPoints")->setValue(6);
    // Combo boxes are set by position but gathered by value: entry 3 stands for 2048 here, entry 0
    // of the map resolution for 0, and entry 2 of the supersampling for 4. Reordering their
    // entries changes what these lines pick.
    child<QComboBox>("cardsResolution")->setCurrentIndex(3);
    child<ValueSlider>("occlusion")->setValue(0.5);
    child<QComboBox>("mapResolution")->setCurrentIndex(0);
    child<QSpinBox>("mapPadding")->setValue(12);
    child<QComboBox>("mapSupersample")->setCurrentIndex(2);
    const ExportOptions options = panel->options();
    EXPECT_EQ(options.density, 0.25f);
    EXPECT_FALSE(options.groomGroups);
    EXPECT_FALSE(options.guides);
    EXPECT_TRUE(options.featherGuides);
    EXPECT_TRUE(options.iridescenceAsAo);
    // The box holds a double and the option a float. Both sides are narrowed the same way, so an
    // exact comparison works even though 0.4 has no exact binary form.
    EXPECT_EQ(options.barbDensity, 0.4f);
    EXPECT_EQ(options.barbWidth, 3.0f);
    EXPECT_EQ(options.scale, 0.01f);
    EXPECT_EQ(options.pointsPerStrand, 2) << "1 and 2 are accepted";
    EXPECT_EQ(options.barbPoints, 6);
    EXPECT_EQ(options.cardsResolution, 2048);
    EXPECT_EQ(options.occlusion, 0.5f);
    EXPECT_EQ(options.maps.resolution, 0);
    EXPECT_EQ(options.maps.padding, 12);
    EXPECT_EQ(options.maps.supersample, 4);
}

TEST_F(ExportPanelSections, ShaftsChoicesGiveEmptyTrueAndFalse) {
    // "auto" comes last on purpose of the check: the optional already held a value by then, so it
    // has to be emptied again and not merely left as it started.
    const std::pair<const char*, std::optional<bool>> rows[] = {
        {"as strands", true}, {"left out", false}, {"auto", std::nullopt}};
    for (const auto& [text, shafts] : rows) {
        // Stops the test if the entry can't be chosen, since the comparison would then look at the
        // previous choice.
        ASSERT_TRUE(choose(child<QComboBox>("shafts"), text));
        // Compares the optionals themselves, so a false is not taken for an empty one.
        EXPECT_EQ(panel->options().shafts, shafts) << text;
    }
}

TEST_F(ExportPanelSections, ABlankFileNamesLineGivesTheDefaultPattern) {
    auto* names = child<QLineEdit>("fileNames");
    // Spaces at both ends are dropped before the line is judged: two spaces count as blank and
    // give the default, while the last row keeps its own pattern without the outer spaces.
    const std::pair<const char*, const char*> rows[] = {
        {"  ", "{name}_{map}"}, {"", "{name}_{map}"}, {" {map}_{res} ", "{map}_{res}"}};
    for (const auto& [typed, pattern] : rows) {
        names->setText(typed);
        EXPECT_EQ(panel->options().maps.nameTemplate, pattern) << typed;
    }
}

TEST_F(ExportPanelSections, TheFormatKeepsTheBitDepthItAllows) {
    auto* format = child<QComboBox>("mapFormat");
    auto* depth = child<QComboBox>("mapBitDepth");
    // Reads the entries anew at each call, because choosing a format refills the bit depth box.
    const auto items = [&] {
        QStringList texts;
        for (int i = 0; i < depth->count(); ++i)
            texts.push_back(depth->itemText(i));
        return texts;
    };
    EXPECT_EQ(items(), QStringList{"8-bit"});
    ASSERT_TRUE(choose(format, "EXR"));
    EXPECT_EQ(items(), (QStringList{"16-bit half", "32-bit float"}));
    EXPECT_EQ(depth->currentText(), "16-bit half") << "8 is not an EXR depth";
    // Picks the 32-bit float entry, the second in this list.
    depth->setCurrentIndex(1);
    ASSERT_TRUE(choose(format, "TIFF"));
    EXPECT_EQ(items(), (QStringList{"8-bit", "16-bit", "32-bit float"}));
    // The depth is kept by value and not by position: 32-bit float was entry 1 for EXR and is
    // entry 2 here, where entry 1 would be 16-bit.
    EXPECT_EQ(depth->currentText(), "32-bit float");
    ASSERT_TRUE(choose(format, "PNG"));
    // PNG doesn't take over the float depth, so the choice falls back to 8-bit.
    EXPECT_EQ(depth->currentText(), "8-bit");
    const ExportOptions options = panel->options();
    EXPECT_EQ(options.maps.formatOverride, "png");
    EXPECT_EQ(options.maps.bitDepthOverride, 8);
    // The format and depth are gathered twice, as overrides and inside the preset, and the two
    // have to agree.
    EXPECT_EQ(options.mapPreset.format, "png");
    EXPECT_EQ(options.mapPreset.bitDepth, 8);
}

} // namespace
} // namespace velloran::app::paneltest
