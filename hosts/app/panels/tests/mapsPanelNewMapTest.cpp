/*
 * Checks the form that creates maps: which settings it offers for the graph at hand, how the
 * choices affect one another, and what the create button does. Creating takes one of two paths.
 * With a setting chosen the panel only emits a request naming node, parameter and kind, and the
 * document stays as it was; with none chosen it creates a blank map in the document, or passes on
 * the document's refusal as a message. The tests drive the form with keys and clicks, then compare
 * the signal log, the undo steps and the widgets.
 */
#include "mapsPanelFixtures.h"

#include "app/ui/ValueSlider.h"
#include "fields/ScalpMaps.h"
#include "session/GroomSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include <gmock/gmock.h>

namespace velloran::app::paneltest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Asks the box's model, since a combo box keeps the enabled state per item there and not on the
// widget.
bool mapFormItemEnabled(const QComboBox& box, int index) {
    return box.model()->flags(box.model()->index(index, 0)) & Qt::ItemIsEnabled;
}

// Chooses the item of that text as a user does, with the keyboard.
void chooseMapFormItem(QComboBox& box, const QString& text) {
    const int wanted = box.findText(text);
    ASSERT_GE(wanted, 0) << text.toStdString();
    box.setFocus();
    // Home and Down skip disabled items, so a disabled item is never reached and the last
    // assertion fails. For "Setting: Length" at index 3, Down goes from 0 to 1 and then straight
    // to 3, because "Setting: Width" at 2 is disabled. The step count ends the loop when the item
    // can't be reached.
    QTest::keyClick(&box, Qt::Key_Home);
    for (int step = 0; box.currentIndex() != wanted && step < box.count(); ++step)
        QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(box.currentIndex(), wanted) << text.toStdString() << " is not offered enabled";
}

class MapsPanelNewMap : public MapsPanelTest {
protected:
    // These lookups run after the base constructor, when the panel is complete. The panel owns the
    // widgets; the pointers are only borrowed.
    QComboBox* forBox = child<QComboBox>("newMapFor");
    QComboBox* settingBox = child<QComboBox>("newMapOther");
    QComboBox* kindBox = child<QComboBox>("newMapKind");
    QCheckBox* colorBox = child<QCheckBox>("newMapColor");
    QLineEdit* nameEdit = child<QLineEdit>("newMapName");
    ValueSlider* fillSlider = child<ValueSlider>("newMapFill");
};

// Listed in the order of the box: entry i - 1 here is item i there, as item 0 is the blank map.
const QStringList catalogueSettingItems = {
    "Setting: Density", "Setting: Width",           "Setting: Length",  "Setting: Clump strength",
    "Setting: Curl",    "Setting: Noise amplitude", "Setting: Flyaways"};

TEST(MapsPanelNewMapAlone, WithoutADocumentEverySettingIsOfferedDisabled) {
    MapsPanel panel;
    const auto* forBox = panel.findChild<QComboBox*>("newMapFor");
    // The blank map and seven settings; "Other setting..." is absent without a document.
    ASSERT_EQ(forBox->count(), 8);
    EXPECT_EQ(forBox->itemText(0), "Nothing yet (a blank map)");
    EXPECT_FALSE(forBox->itemData(0).isValid());
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(forBox->itemText(i), catalogueSettingItems[i - 1]);
        // Stricter than a check for disabled: no flag at all may be set, so the item can't be
        // selected either.
        EXPECT_EQ(forBox->model()->flags(forBox->model()->index(i, 0)), Qt::NoItemFlags);
    }
    EXPECT_EQ(forBox->itemData(2, Qt::ToolTipRole).toString(), "Add a Width node first");
    EXPECT_EQ(panel.findChild<QComboBox*>("newMapOther")->count(), 0);
}

TEST_F(MapsPanelNewMap, OffersTheSettingsWhoseNodeTheGraphHas) {
    QStringList texts;
    for (int i = 0; i < forBox->count(); ++i)
        texts.push_back(forBox->itemText(i));
    EXPECT_EQ(texts, QStringList{"Nothing yet (a blank map)"} + catalogueSettingItems +
                         QStringList{"Other setting..."});
    struct Case {
        int index;
        QStringList data;
        QString toolTip;
    };
    // Filled data means that the graph has the node. The fixture's graph holds a Scatter and a
    // Length node, so just items 1 and 3 are enabled and carry a node and parameter pair; the
    // others carry no data and a tooltip naming the node to add.
    for (const Case& c : {
             Case{1, {"Scatter1", "density"}, {}},
             Case{2, {}, "Add a Width node first"},
             Case{3, {"Length1", "keep"}, {}},
             Case{4, {}, "Add a Clump node first"},
             Case{5, {}, "Add a Curl node first"},
             Case{6, {}, "Add a Noise node first"},
             Case{7, {}, "Add a Flyaway node first"},
         }) {
        SCOPED_TRACE(forBox->itemText(c.index).toStdString());
        EXPECT_EQ(mapFormItemEnabled(*forBox, c.index), !c.data.isEmpty());
        EXPECT_EQ(forBox->itemData(c.index).toStringList(), c.data);
        if (!c.toolTip.isEmpty())
            EXPECT_EQ(forBox->itemData(c.index, Qt::ToolTipRole).toString(), c.toolTip);
        else
            EXPECT_FALSE(forBox->itemData(c.index, Qt::ToolTipRole).toString().isEmpty());
    }
    // A plain string, where the settings carry a list of two, so this entry can be told apart from
    // a real setting.
    EXPECT_EQ(forBox->itemData(8).toString(), "other");
}

TEST_F(MapsPanelNewMap, OtherSettingShowsTheSettingRowOfEveryMappableParam) {
    EXPECT_FALSE(settingBox->isVisibleTo(&panel));
    // A form row's label is a widget of its own, so it is checked separately from the field.
    EXPECT_FALSE(rowLabelShown(settingBox));
    chooseMapFormItem(*forBox, "Other setting...");
    EXPECT_TRUE(settingBox->isVisibleTo(&panel));
    EXPECT_TRUE(rowLabelShown(settingBox));
    const int density = settingBox->findText("Scatter1.density");
    ASSERT_GE(density, 0);
    EXPECT_EQ(settingBox->itemData(density).toStringList(), (QStringList{"Scatter1", "density"}));
    EXPECT_FALSE(settingBox->itemData(density, Qt::ToolTipRole).toString().isEmpty());
    chooseMapFormItem(*forBox, "Setting: Length");
    EXPECT_FALSE(settingBox->isVisibleTo(&panel));
    EXPECT_FALSE(rowLabelShown(settingBox));
}

TEST_F(MapsPanelNewMap, ASettingMovesAGuideLayerToTheScalpAndCreateAsksTheMainWindow) {
    chooseMapFormItem(*kindBox, "Guide layer (per guide)");
    EXPECT_FALSE(colorBox->isEnabled());
    chooseMapFormItem(*forBox, "Setting: Density");
    // The setting itself switched the kind, before anything was created; colour becomes available
    // again with it.
    EXPECT_EQ(kindBox->currentData().toString(), "vertices");
    EXPECT_TRUE(colorBox->isEnabled());
    EXPECT_FALSE(colorBox->isChecked());
    EXPECT_FALSE(nameEdit->isEnabled());
    EXPECT_FALSE(fillSlider->isEnabled());

    // A marker on a list item tells whether the list was rebuilt.
    auto* list = child<QListWidget>("mapList");
    list->item(0)->setData(Qt::UserRole + 1, "marker");
    // The step count and the marker together show that create left both the document and the list
    // alone and only sent the request.
    const std::size_t steps = document->undoSteps().size();
    click("createMap");
    EXPECT_THAT(log.take(), ElementsAre("param Scatter1.density vertices"));
    EXPECT_EQ(list->item(0)->data(Qt::UserRole + 1).toString(), "marker");
    EXPECT_EQ(document->undoSteps().size(), steps);

    // The kind moves when a setting is chosen, not when create is clicked, so a guide layer picked
    // afterwards is kept in the request.
    chooseMapFormItem(*kindBox, "Guide layer (per guide)");
    click("createMap");
    EXPECT_THAT(log.take(), ElementsAre("param Scatter1.density guides"));

    chooseMapFormItem(*forBox, "Other setting...");
    // Picking a parameter in the second box moves the kind back to vertices too, as the request
    // below shows.
    chooseMapFormItem(*settingBox, "Length1.keep");
    click("createMap");
    EXPECT_THAT(log.take(), ElementsAre("param Length1.keep vertices"));
}

TEST_F(MapsPanelNewMap, CreateMakesABlankMapFilledAsTheFillSays) {
    fillSlider->setValue(0.25);
    // The spaces around the name are trimmed: the map, its undo label and the selection all read
    // "wash".
    QTest::keyClicks(nameEdit, "  wash ");
    // On its box, left: the field spans the form's width.
    QTest::mouseClick(colorBox, Qt::LeftButton, {}, QPoint(8, colorBox->height() / 2));
    click("createMap");
    EXPECT_THAT(log.take(), ElementsAre("edited"));
    EXPECT_EQ(undoLabels().back(), "create map wash");
    EXPECT_EQ(panel.selectedMap(), "wash");
    EXPECT_EQ(nameEdit->text(), "");
    EXPECT_TRUE(listTexts().contains("wash   vertex map, color"));
    const ScalpMap& wash = document->session().scalpMaps().at("wash");
    // A colour map has four values per point. The fill of 0.25 goes to the first three and the
    // fourth is 1, whatever the fill.
    ASSERT_EQ(wash.channels, 4);
    EXPECT_THAT(std::vector<float>(wash.values.begin(), wash.values.begin() + 4),
                ElementsAre(0.25f, 0.25f, 0.25f, 1.0f));

    // Ticked, then the guide layer: the box goes grey but stays ticked, the layer is gray.
    QTest::keyClicks(nameEdit, "lift");
    ASSERT_TRUE(colorBox->isChecked());
    chooseMapFormItem(*kindBox, "Guide layer (per guide)");
    EXPECT_FALSE(colorBox->isEnabled());
    EXPECT_TRUE(colorBox->isChecked());
    click("createMap");
    EXPECT_THAT(log.take(), ElementsAre("edited"));
    // The entry has no ", color" ending, so the tick left in the disabled box had no effect.
    EXPECT_TRUE(listTexts().contains("lift   guide layer"));
}

TEST_F(MapsPanelNewMap, ATakenNameIsTheDocumentsMessageAndTheFieldsStay) {
    QTest::keyClicks(nameEdit, "density");
    chooseMapFormItem(*kindBox, "Texture map (an image at the UVs)");
    EXPECT_TRUE(child<QSpinBox>("newMapResolution")->isEnabled());
    // Taken before the click, to show that a refused map adds no undo step.
    const std::size_t steps = document->undoSteps().size();
    click("createMap");
    EXPECT_THAT(log.take(), ElementsAre("message the groom already has a map named 'density'"));
    EXPECT_EQ(nameEdit->text(), "density");
    EXPECT_EQ(kindBox->currentData().toString(), "texture");
    EXPECT_EQ(document->undoSteps().size(), steps);
}

TEST_F(MapsPanelNewMap, TheChoicesSurviveARefreshByTheirData) {
    chooseMapFormItem(*forBox, "Setting: Length");
    // A refresh fills the boxes anew, so the choice has to be found again among the new items.
    panel.refresh();
    EXPECT_EQ(forBox->currentText(), "Setting: Length");

    chooseMapFormItem(*forBox, "Other setting...");
    chooseMapFormItem(*settingBox, "Length1.keep");
    panel.refresh();
    EXPECT_EQ(forBox->currentText(), "Other setting...");
    EXPECT_EQ(settingBox->currentText(), "Length1.keep");
    EXPECT_TRUE(settingBox->isVisibleTo(&panel));

    // Once the node is gone its choice falls back to a blank map.
    ASSERT_EQ(document->removeNode("Length1"), "");
    panel.refresh();
    // The first box keeps "Other setting...", which depends on no single node; only the second box
    // loses its item.
    EXPECT_EQ(forBox->currentText(), "Other setting...");
    EXPECT_NE(settingBox->currentText(), "Length1.keep");
    chooseMapFormItem(*forBox, "Setting: Density");
    ASSERT_EQ(document->removeNode("Scatter1"), "");
    panel.refresh();
    // A setting chosen directly has no such entry to stay on, so losing its node returns the box
    // to item 0.
    EXPECT_EQ(forBox->currentIndex(), 0);
    // Covers the whole test: neither the choices nor the refreshes, including those after a
    // removed node, emitted a logged signal.
    EXPECT_THAT(log.take(), IsEmpty());
}

} // namespace
} // namespace velloran::app::paneltest
