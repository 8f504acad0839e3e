/*
 * Drives the rename field, the rename button and the remove button of the maps panel with key and
 * mouse events, then compares the signal log, the undo steps, the paint target, the list texts and
 * the brush session with what should have changed. The tests build on the fixture's three maps,
 * clump, density and tint. Taking the log empties it, so each expectation covers just what
 * happened since the previous take.
 */
#include "mapsPanelFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>

namespace velloran::app::paneltest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MapsPanelRename : public MapsPanelTest {
protected:
    // Goes through the widgets, not the document, so trimming and refusal messages are part of
    // what is tested. Select a map first, as the field takes no typing without one.
    void rename(const char* name) {
        auto* edit = child<QLineEdit>("renameMap");
        edit->clear();
        QTest::keyClicks(edit, name);
        click("renameMapButton");
    }
};

TEST_F(MapsPanelRename, WithNoMapSelectedRenameAndRemoveSayWhatIsMissing) {
    // An empty text from removeMap means success.
    for (const char* name : {"clump", "density", "tint"})
        ASSERT_EQ(document->removeMap(name), "");
    // The maps were removed by direct document calls, so the panel has to reread them before its
    // selection can be trusted to be empty.
    panel.refresh();
    ASSERT_EQ(panel.selectedMap(), "");
    // The rename field is off with nothing selected: the button still answers.
    click("renameMapButton");
    click("removeMap");
    EXPECT_THAT(log.take(),
                ElementsAre("message pick a map to rename", "message pick a map to remove"));
}

TEST_F(MapsPanelRename, RenamingTheShownMapKeepsItShownWithItsChannel) {
    panel.selectMap("tint");
    // "g" differs from the "rgb" of a cleared target, so a rename that reset the target would show
    // up in paintChannel.
    document->setPaintTarget("tint", "g");
    panel.refresh();
    // The spaces around the name are trimmed: the map becomes "sheen".
    rename(" sheen ");
    EXPECT_THAT(log.take(), ElementsAre("edited"));
    EXPECT_EQ(undoLabels().back(), "rename map tint");
    EXPECT_EQ(document->paintMap, "sheen");
    EXPECT_EQ(document->paintChannel, "g");
    EXPECT_EQ(panel.selectedMap(), "sheen");
    EXPECT_TRUE(child<QCheckBox>("showOnScalp")->isChecked());
    EXPECT_EQ(child<QLineEdit>("renameMap")->text(), "");
    EXPECT_EQ(listTexts(), (QStringList{"clump   guide layer", "density   vertex map",
                                        "sheen   texture map, color"}));
}

TEST_F(MapsPanelRename, RenamingTheBrushsMapMovesTheBrushAlong) {
    struct Case {
        const char* map;
        const char* renamed;
        bool texture;
    };
    // The cases run on one document and build on each other: afterwards the maps are sheen, dense
    // and lock, and the brush is on lock. Only the texture map has a file path, which changes with
    // its name.
    for (const Case& c : {Case{"tint", "sheen", true}, Case{"density", "dense", false},
                          Case{"clump", "lock", false}}) {
        SCOPED_TRACE(c.map);
        panel.selectMap(c.map);
        ASSERT_TRUE(panel.paintSelected());
        const std::string oldPath = session.tool.settings.texturePath;
        rename(c.renamed);
        EXPECT_EQ(session.tool.settings.brush.attribute, c.renamed);
        if (c.texture) {
            EXPECT_EQ(session.tool.settings.texturePath, document->textureMapPath(c.renamed));
            EXPECT_NE(session.tool.settings.texturePath, oldPath);
            EXPECT_FALSE(session.tool.settings.texturePath.empty());
        } else {
            EXPECT_EQ(session.tool.settings.texturePath, "");
        }
    }
    // Renaming another map leaves the brush alone.
    panel.selectMap("sheen");
    rename("gloss");
    EXPECT_EQ(session.tool.settings.brush.attribute, "lock");
}

TEST_F(MapsPanelRename, ARefusedRenameIsTheDocumentsMessageAndChangesNothing) {
    panel.selectMap("density");
    const std::size_t steps = document->undoSteps().size();
    rename("tint");
    EXPECT_THAT(log.take(), ElementsAre("message the groom already has a map named 'tint'"));
    rename("9lives");
    EXPECT_THAT(log.take(),
                ElementsAre("message map names are letters, digits and _ (not starting with a "
                            "digit)"));
    // The refused text stays in the field, while a successful rename empties it.
    EXPECT_EQ(child<QLineEdit>("renameMap")->text(), "9lives");
    EXPECT_EQ(panel.selectedMap(), "density");
    EXPECT_EQ(document->undoSteps().size(), steps);
}

TEST_F(MapsPanelRename, RemovingTheShownMapClearsTheTargetBeforeEdited) {
    panel.selectMap("density");
    QTest::mouseClick(child<QCheckBox>("showOnScalp"), Qt::LeftButton);
    ASSERT_EQ(document->paintMap, "density");
    // Moves the channel off "rgb", so that its return to "rgb" after the removal can be seen.
    document->setPaintTarget("density", "r");
    // Drops what ticking the box logged, leaving only the removal's own signals.
    log.take();
    click("removeMap");
    // The order matters: whoever reacts to "edited" must not find a paint target that names a
    // removed map.
    EXPECT_THAT(log.take(), ElementsAre("display", "edited"));
    EXPECT_EQ(undoLabels().back(), "remove map density");
    EXPECT_EQ(document->paintMap, "");
    EXPECT_EQ(document->paintChannel, "rgb");
    EXPECT_EQ(panel.selectedMap(), "clump");
    EXPECT_FALSE(child<QCheckBox>("showOnScalp")->isChecked());

    // A map not shown goes without a display change.
    click("removeMap");
    EXPECT_THAT(log.take(), ElementsAre("edited"));
}

TEST_F(MapsPanelRename, RemovingTheBrushsMapLeavesTheBrushAsItWas) {
    panel.selectMap("tint");
    ASSERT_TRUE(panel.paintSelected());
    // A copy, because the settings after the click are read through a reference to the same
    // object.
    const BrushToolSettings before = session.tool.settings;
    click("removeMap");
    const BrushToolSettings& after = session.tool.settings;
    // The brush goes on naming "tint" although the document no longer has that map.
    EXPECT_EQ(after.brush.attribute, "tint");
    EXPECT_EQ(after.paintKind, before.paintKind);
    EXPECT_EQ(after.texturePath, before.texturePath);
    EXPECT_EQ(after.paintColor, before.paintColor);
    EXPECT_EQ(after.paintChannels, before.paintChannels);
    EXPECT_THAT(listTexts(), (QStringList{"clump   guide layer", "density   vertex map"}));
}

} // namespace
} // namespace velloran::app::paneltest
