/*
 * Checks how the export panel edits card map packing: rows of files with up to four channels each,
 * filled from a preset, changed by the user and read back through packingPreset. Built-in presets
 * come first in the chooser, and the user's own, kept as JSON files in a folder, come after them.
 * An edit of a row or of the normal map turns the chooser to Custom, and choosing or saving a
 * preset takes Custom away again. The later tests save and delete user presets and compare the
 * chooser, the status line and the folder.
 */
#include "exportPanelFixtures.h"

#include "app/document/ExportOptions.h"
#include "app/panels/cardMapChannelChoice.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "cards/builtinCardMapPresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace velloran::app::paneltest {
namespace {

using ChannelTexts = std::vector<std::string>;

CardMapFile cardMapFile(const char* name, ChannelTexts channels, const char* colorSpace = "auto") {
    return {name, std::move(channels), colorSpace};
}

class ExportPanelPacking : public ExportPanelTest {
protected:
    // The row lookups count only visible rows, so the maps target and advanced packing are set
    // before a test starts.
    ExportPanelPacking() {
        panel->setFormat(5);
        child<QCheckBox>("advancedPacking")->setChecked(true);
    }
    // Rows are collected anew for each lookup, as applying a preset or adding and removing files
    // changes them. isVisibleTo asks about visibility within the panel, so the panel itself need
    // not be on screen.
    std::vector<QWidget*> rows() const {
        std::vector<QWidget*> shown;
        for (QWidget* row : panel->findChildren<QWidget*>(QStringLiteral("mapFile"))) {
            if (row->isVisibleTo(panel.get()))
                shown.push_back(row);
        }
        return shown;
    }
    template <typename T>
    T* rowChild(int row, const QString& name) const {
        return rows().at(row)->findChild<T*>(name);
    }
    QComboBox* channel(int row, int k) const {
        return rowChild<QComboBox>(row, QStringLiteral("channel%1").arg(k));
    }
    QCheckBox* inverted(int row, int k) const {
        return rowChild<QCheckBox>(row, QStringLiteral("inverted%1").arg(k));
    }
    QString chosen() const { return child<QComboBox>("mapPreset")->currentText(); }
    QString statusText() const { return child<QLabel>("status")->text(); }
    // Errors and plain messages share one label; the error colour in its style sheet tells them
    // apart.
    bool statusIsError() const {
        return child<QLabel>("status")->styleSheet().contains(
            theme::errorColor().name(QColor::HexRgb));
    }
};

TEST_F(ExportPanelPacking, ANewPanelChoosesTheFirstBuiltInPresetWithoutCustom) {
    const QString first = QString::fromStdString(builtinCardMapPresets().front().name);
    EXPECT_EQ(chosen(), first);
    EXPECT_EQ(presetItems(), (QStringList{"Unreal Hair Cards", "Unreal (packed)", "Unity HDRP Hair",
                                          "Separate maps (all)"}));
    EXPECT_FALSE(child<RoundButton>("deletePreset")->isEnabled());
    EXPECT_EQ(child<QLabel>("presetDescription")->text().toStdString(),
              builtinCardMapPresets().front().description);
    EXPECT_EQ(rows().size(), builtinCardMapPresets().front().files.size());
    // One channel comes back although a row offers four, because unset channels at the end are not
    // written.
    EXPECT_EQ(panel->packingPreset().files.front().channels, ChannelTexts{"depth"});
}

TEST_F(ExportPanelPacking, ChannelTextsShowAndComeBackAsWritten) {
    // The gap in Mix shows as a dash and comes back as "0", while its missing fourth channel shows
    // the same dash and is left out. The other files try an inverted channel, inverted constants
    // and a name the channel list does not have.
    panel->setFiles({cardMapFile("Mix", {"color.r", "", "ao"}), cardMapFile("Inv", {"1-coverage"}),
                     cardMapFile("Const", {"1-0", "1-1"}),
                     cardMapFile("Odd", {"glint.q", "1-glint.q"})});
    EXPECT_EQ(channel(0, 1)->currentText(), "\u2014");
    EXPECT_EQ(channel(0, 3)->currentText(), "\u2014");
    EXPECT_EQ(channel(1, 0)->currentText(), "coverage");
    EXPECT_TRUE(inverted(1, 0)->isChecked());
    EXPECT_EQ(channel(3, 0)->currentText(), "glint.q") << "an unknown channel is added";
    // The unknown name goes to the end of that box's list, so the known channels keep their
    // positions and the text survives the round trip.
    EXPECT_EQ(channel(3, 0)->itemText(channel(3, 0)->count() - 1), "glint.q");
    const CardMapPreset preset = panel->packingPreset();
    ASSERT_EQ(preset.files.size(), 4u);
    EXPECT_EQ(preset.files[0].channels, (ChannelTexts{"color.r", "0", "ao"}));
    EXPECT_EQ(preset.files[1].channels, ChannelTexts{"1-coverage"});
    EXPECT_EQ(preset.files[2].channels, (ChannelTexts{"0", "1"})) << "inverted constants stay bare";
    EXPECT_EQ(preset.files[3].channels, (ChannelTexts{"glint.q", "1-glint.q"}));
    EXPECT_EQ(preset.files[0].map, "Mix");
    EXPECT_EQ(chosen(), "Unreal Hair Cards") << "rows the panel sets do not mark custom";
}

TEST_F(ExportPanelPacking, ChannelChoicesPack) {
    struct Row {
        std::vector<CardMapChannelChoice> choices;
        ChannelTexts channels;
    };
    // Unset choices before the last set one become "0", so depth, two unset and root pack to four
    // channels, while depth and three unset pack to one. The inverted flag puts "1-" before a
    // named channel, and the constants 0 and 1 are written without it.
    const Row rows[] = {
        {{{"color.r"}, {}, {"ao"}, {}}, {"color.r", "0", "ao"}},
        {{{"coverage", true}}, {"1-coverage"}},
        {{{"0", true}, {"1", true}, {"seed", true}}, {"0", "1", "1-seed"}},
        {{{"depth"}, {}, {}, {"root"}}, {"depth", "0", "0", "root"}},
        {{{"depth"}, {}, {}, {}}, {"depth"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(packedCardMapChannels(row.choices), row.channels);
    // The prefix needs its hyphen: "1-coverage" is coverage inverted, whereas "1coverage" is read
    // as a plain name.
    EXPECT_EQ(cardMapChannelChoiceOf("1-coverage"), (CardMapChannelChoice{"coverage", true}));
    EXPECT_EQ(cardMapChannelChoiceOf("1coverage"), (CardMapChannelChoice{"1coverage", false}));
    EXPECT_EQ(cardMapChannelChoiceOf(""), CardMapChannelChoice{});
}

TEST_F(ExportPanelPacking, AddFileAppendsMapNAndTurnsTheChooserToCustom) {
    ASSERT_TRUE(choose(child<QComboBox>("mapPreset"), "Unreal (packed)"));
    ASSERT_EQ(rows().size(), 3u);
    click("addFile");
    ASSERT_EQ(rows().size(), 4u);
    // The number is the row's place counted from 1, so three rows before it make Map4.
    EXPECT_EQ(rowChild<QLineEdit>(3, "fileName")->text(), "Map4");
    EXPECT_EQ(channel(3, 0)->currentText(), "depth");
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(channel(3, k)->currentText(), "\u2014");
    EXPECT_EQ(rowChild<QComboBox>(3, "colorSpace")->currentText(), "Auto");
    EXPECT_EQ(chosen(), "Custom");
    EXPECT_EQ(child<QLabel>("presetDescription")->text(),
              "Your own packing: save it as a preset to keep it");
    EXPECT_FALSE(child<RoundButton>("deletePreset")->isEnabled());
    EXPECT_EQ(presetItems().count("Custom"), 1);
    click("addFile");
    EXPECT_EQ(presetItems().count("Custom"), 1) << "one Custom item";
    EXPECT_EQ(panel->packingPreset().name, "Custom");
}

TEST_F(ExportPanelPacking, RemovingARowKeepsTheOthersAsTheyWere) {
    ASSERT_TRUE(choose(child<QComboBox>("mapPreset"), "Unreal (packed)"));
    const std::vector<CardMapFile> before = panel->packingPreset().files;
    QCoreApplication::processEvents();
    // Takes the middle of three rows, so one neighbour stays in place and the other moves from
    // index 2 to 1.
    QTest::mouseClick(rowChild<QPushButton>(1, "removeFile"), Qt::LeftButton);
    QCoreApplication::processEvents();
    const std::vector<CardMapFile> after = panel->packingPreset().files;
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].map, before[0].map);
    EXPECT_EQ(after[0].channels, before[0].channels);
    EXPECT_EQ(after[1].map, before[2].map);
    EXPECT_EQ(after[1].channels, before[2].channels);
    EXPECT_EQ(chosen(), "Custom");
    // With two rows left, 2 is one past the end; it and -1 are ignored.
    panel->removeFile(2);
    panel->removeFile(-1);
    EXPECT_EQ(panel->packingPreset().files.size(), 2u);
}

TEST_F(ExportPanelPacking, EveryRowEditMarksCustomAndAStoredPresetRemovesCustom) {
    // The lambdas look their widgets up when run, after the preset has been chosen again, so they
    // act on the rows shown then.
    const std::vector<std::function<void()>> edits{
        [&] { channel(0, 0)->setCurrentIndex(3); },
        [&] { inverted(0, 0)->setChecked(true); },
        [&] { QTest::keyClicks(rowChild<QLineEdit>(0, "fileName"), "x"); },
        [&] { rowChild<QComboBox>(0, "colorSpace")->setCurrentIndex(2); },
        [&] { child<QComboBox>("normalMap")->setCurrentIndex(1); },
    };
    auto* chooser = child<QComboBox>("mapPreset");
    for (size_t i = 0; i < edits.size(); ++i) {
        // Choosing a stored preset removes Custom first, so each edit has to bring it back by
        // itself.
        ASSERT_TRUE(choose(chooser, "Unity HDRP Hair"));
        EXPECT_EQ(presetItems().count("Custom"), 0) << i;
        edits[i]();
        EXPECT_EQ(chosen(), "Custom") << "edit " << i;
    }
    ASSERT_TRUE(choose(chooser, "Custom"));
    EXPECT_EQ(chosen(), "Custom") << "choosing Custom changes nothing";
    // The last edit set the normal map to index 1. It is still there, so choosing Custom loaded
    // nothing over it.
    EXPECT_EQ(child<QComboBox>("normalMap")->currentIndex(), 1);
    ASSERT_TRUE(choose(chooser, "Unity HDRP Hair"));
    EXPECT_EQ(presetItems().count("Custom"), 0);
}

TEST_F(ExportPanelPacking, FormatSizeAndFileNameEditsDoNotMarkCustom) {
    // Format and bit depth are part of a preset, yet changing them by hand does not count as a new
    // packing.
    ASSERT_TRUE(choose(child<QComboBox>("mapFormat"), "EXR"));
    child<QComboBox>("mapBitDepth")->setCurrentIndex(1);
    child<QComboBox>("mapResolution")->setCurrentIndex(1);
    child<QSpinBox>("mapPadding")->setValue(4);
    child<QComboBox>("mapSupersample")->setCurrentIndex(1);
    QTest::keyClicks(child<QLineEdit>("fileNames"), "_x");
    EXPECT_EQ(chosen(), "Unreal Hair Cards");
}

TEST_F(ExportPanelPacking, ApplyingAPresetFillsFormatDepthNormalAndRows) {
    for (const CardMapPreset& preset : builtinCardMapPresets()) {
        ASSERT_TRUE(panel->applyPreset(QString::fromStdString(preset.name)));
        const CardMapPreset shown = panel->packingPreset();
        EXPECT_EQ(shown.name, preset.name);
        EXPECT_EQ(shown.format, preset.format) << preset.name;
        EXPECT_EQ(shown.bitDepth, preset.bitDepth) << preset.name;
        EXPECT_EQ(shown.normal, preset.normal) << preset.name;
        ASSERT_EQ(shown.files.size(), preset.files.size()) << preset.name;
        for (size_t i = 0; i < preset.files.size(); ++i) {
            EXPECT_EQ(shown.files[i].map, preset.files[i].map);
            EXPECT_EQ(shown.files[i].channels, preset.files[i].channels);
            EXPECT_EQ(shown.files[i].colorSpace, preset.files[i].colorSpace);
        }
    }
    // An unknown name is refused and leaves the last preset of the loop chosen.
    EXPECT_FALSE(panel->applyPreset("no such preset"));
    EXPECT_EQ(chosen(), QString::fromStdString(builtinCardMapPresets().back().name));
}

class ExportPanelUserPresets : public ExportPanelPacking {};

TEST_F(ExportPanelUserPresets, ABlankNameIsRefused) {
    click("addFile");
    // A name of spaces alone counts as blank, and nothing is written to the folder.
    EXPECT_FALSE(panel->savePreset("  "));
    EXPECT_EQ(statusText(), "Type the preset's name beside Save as preset");
    EXPECT_TRUE(statusIsError());
    EXPECT_TRUE(QDir(folders.userFolder()).isEmpty());
}

TEST_F(ExportPanelUserPresets, ABuiltInNameInAnotherCaseIsRefusedWithTheSaversMessage) {
    click("addFile");
    // Kept for comparison: a refused save must leave the rows, the chooser's items and Custom as
    // they were, so the user's edits are not lost.
    const CardMapPreset before = panel->packingPreset();
    const QStringList items = presetItems();
    EXPECT_FALSE(panel->savePreset("unreal hair cards"));
    EXPECT_TRUE(statusText().startsWith("Can't save: ")) << statusText().toStdString();
    EXPECT_TRUE(statusText().contains("built-in")) << statusText().toStdString();
    EXPECT_TRUE(statusIsError());
    EXPECT_EQ(presetItems(), items);
    EXPECT_EQ(chosen(), "Custom");
    const CardMapPreset after = panel->packingPreset();
    EXPECT_EQ(after.files.size(), before.files.size());
    EXPECT_EQ(after.files.back().channels, before.files.back().channels);
    EXPECT_TRUE(QDir(folders.userFolder()).isEmpty());
}

TEST_F(ExportPanelUserPresets, SavedPresetsAreListedChosenAndDeleted) {
    ASSERT_TRUE(choose(child<QComboBox>("mapPreset"), "Unreal (packed)"));
    // The first file's fourth channel gets coverage, and the inverted tick turns it into
    // "1-coverage" when the preset is read back.
    channel(0, 3)->setCurrentIndex(channel(0, 3)->findText("coverage"));
    inverted(0, 3)->setChecked(true);
    QTest::keyClicks(child<QLineEdit>("presetName"), "Mine");
    click("savePreset");
    const QString path = QDir(folders.userFolder()).filePath("Mine.json");
    EXPECT_EQ(statusText(), QStringLiteral("Saved the preset Mine (%1)").arg(path));
    EXPECT_FALSE(statusIsError());
    EXPECT_EQ(presetItems(), (QStringList{"Unreal Hair Cards", "Unreal (packed)", "Unity HDRP Hair",
                                          "Separate maps (all)", "Mine"}));
    EXPECT_EQ(chosen(), "Mine");
    EXPECT_TRUE(child<RoundButton>("deletePreset")->isEnabled());
    EXPECT_EQ(panel->packingPreset().files[0].channels,
              (ChannelTexts{"color.r", "color.g", "color.b", "1-coverage"}));

    click("deletePreset");
    EXPECT_EQ(statusText(), "Deleted the preset Mine");
    EXPECT_FALSE(statusIsError());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(presetItems().count("Mine"), 0);
    // After a delete the chooser goes to the first preset, not back to Unreal (packed), from which
    // this one was made.
    EXPECT_EQ(chosen(), "Unreal Hair Cards");
}

TEST_F(ExportPanelUserPresets, APackedNameIsWrittenWithItsChannels) {
    panel->setFiles({cardMapFile("Pack", {"color.r", "", "ao"})});
    // setFiles alone does not mark the packing as custom, so the test does it as a row edit would.
    panel->markCustom();
    ASSERT_TRUE(panel->savePreset("My Pack!"));
    // The file name has an underscore for the exclamation mark, while the chooser keeps the name
    // as given. The delete below must still find this file.
    std::ifstream in(QDir(folders.userFolder()).filePath("My Pack_.json").toStdString());
    ASSERT_TRUE(in.good());
    const nlohmann::json saved = nlohmann::json::parse(in);
    EXPECT_EQ(saved.at("files").at(0).at("channels"), (nlohmann::json{"color.r", "0", "ao"}));
    EXPECT_EQ(chosen(), "My Pack!");
    panel->deletePreset();
    EXPECT_EQ(chosen(), "Unreal Hair Cards");
    EXPECT_TRUE(QDir(folders.userFolder()).isEmpty());
}

TEST_F(ExportPanelUserPresets, ADeleteOfAFileAlreadyGoneIsAnErrorAndStillReloads) {
    ASSERT_TRUE(panel->savePreset("Mine"));
    // Removed behind the panel's back, so the chooser still lists Mine when delete is clicked. The
    // delete reports an error and the entry goes all the same.
    ASSERT_TRUE(QFile::remove(QDir(folders.userFolder()).filePath("Mine.json")));
    click("deletePreset");
    EXPECT_EQ(statusText(), "Couldn't delete Mine");
    EXPECT_TRUE(statusIsError());
    EXPECT_EQ(presetItems().count("Mine"), 0);
    EXPECT_EQ(chosen(), "Unreal Hair Cards");
}

TEST_F(ExportPanelUserPresets, DeleteDoesNothingForABuiltInOrCustom) {
    // Called once with a built-in chosen and once with Custom. The empty status line shows that
    // both calls end without even an error message.
    panel->deletePreset();
    click("addFile");
    panel->deletePreset();
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(chosen(), "Custom");
}

} // namespace
} // namespace velloran::app::paneltest
