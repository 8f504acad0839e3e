/*
 * Checks the maps panel's list, the controls that follow the selected row, and that selecting or
 * refreshing writes nothing. Three things are kept apart: the row selected in the panel, the map
 * shown on the scalp (paintMap and paintChannel in the document) and the fields the brush paints
 * with. The later tests read menu paths out of the brush tools' texts and look for the named
 * controls in the panel, which ties the wording of those texts to the widgets.
 */
#include "mapsPanelFixtures.h"

#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "brush/BrushToolSettings.h"
#include "brush/brushToolCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include <gmock/gmock.h>

#include <stdexcept>

namespace velloran::app::paneltest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What the panel may write into the brush, compared whole.
struct BrushPaintFields {
    std::string attribute;
    float value = 0.0f;
    std::string paintKind;
    std::string texturePath;
    std::array<float, 4> paintColor{};
    int32_t paintChannels = 0;
    // All fields take part, so one comparison notices a write to any of them.
    bool operator==(const BrushPaintFields&) const = default;
};

// The braces fill the struct by position, so the order here has to follow the field order above.
BrushPaintFields brushPaintFieldsOf(const BrushSession& session) {
    const BrushToolSettings& settings = session.tool.settings;
    return {settings.brush.attribute, settings.brush.value, settings.paintKind,
            settings.texturePath,     settings.paintColor,  settings.paintChannels};
}

class MapsPanelList : public MapsPanelTest {
protected:
    // Clicks the list row as a user does.
    void clickRow(int row) {
        // visualItemRect is in viewport coordinates and the viewport is the widget that receives
        // the mouse, so the click goes there and not to the list itself.
        auto* list = child<QListWidget>("mapList");
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(MapsPanelList, ListsEveryMapByNameWithItsKindAndOnlyATextureItsPath) {
    EXPECT_EQ(listTexts(), (QStringList{"clump   guide layer", "density   vertex map",
                                        "tint   texture map, color"}));
    auto* list = child<QListWidget>("mapList");
    EXPECT_EQ(list->item(0)->toolTip(), "");
    EXPECT_EQ(list->item(1)->toolTip(), "");
    const MapRow* tint = document->findMap("tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_FALSE(tint->image.empty());
    EXPECT_EQ(list->item(2)->toolTip().toStdString(), tint->image);
    // The row's text also holds the kind, so the bare name is kept in the item's UserRole data.
    EXPECT_EQ(list->item(2)->data(Qt::UserRole).toString(), "tint");
    // isVisibleTo asks whether the label would show if the panel did, so the answer does not
    // depend on the panel being on screen.
    EXPECT_FALSE(child<QLabel>("mapsEmpty")->isVisibleTo(&panel));
    EXPECT_EQ(panel.selectedMap(), "clump") << "the first row is current";
}

TEST_F(MapsPanelList, TheSelectionSurvivesARefreshByNameAndFallsBackToTheFirstRow) {
    // Rows count from 0 as clump, density, tint, so row 2 is tint. That is not the fallback row,
    // so a selection lost in the refresh would be noticed.
    clickRow(2);
    EXPECT_EQ(panel.selectedMap(), "tint");
    panel.refresh();
    EXPECT_EQ(panel.selectedMap(), "tint");

    ASSERT_EQ(document->removeMap("tint"), "");
    panel.refresh();
    EXPECT_EQ(panel.selectedMap(), "clump");

    panel.selectMap("nope");
    EXPECT_EQ(panel.selectedMap(), "clump") << "an unknown name keeps the selection";

    ASSERT_EQ(document->removeMap("clump"), "");
    ASSERT_EQ(document->removeMap("density"), "");
    panel.refresh();
    // An empty name stands for no selection. With no map left, the label for the empty list shows
    // and painting is off.
    EXPECT_EQ(panel.selectedMap(), "");
    EXPECT_EQ(child<QListWidget>("mapList")->currentItem(), nullptr);
    EXPECT_TRUE(child<QLabel>("mapsEmpty")->isVisibleTo(&panel));
    EXPECT_FALSE(child<QAbstractButton>("paintThisMap")->isEnabled());
    // A selection that moves because its row vanished is not the user's doing, so none of the
    // steps above may emit.
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(MapsPanelList, WithoutADocumentNothingIsListedAndTheControlsAreOff) {
    panel.setDocument(nullptr);
    EXPECT_THAT(listTexts(), IsEmpty());
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_TRUE(child<QLabel>("mapsEmpty")->isVisibleTo(&panel));
    EXPECT_FALSE(child<QAbstractButton>("paintThisMap")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("showOnScalp")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("renameMap")->isEnabled());
    // Index -1 is no item at all, so the chooser does not go on showing a map of the document that
    // was taken away.
    EXPECT_EQ(child<QComboBox>("paintMap")->currentIndex(), -1);

    // Giving the document back has to restore list and controls by itself; no refresh is called
    // here.
    panel.setDocument(document.get());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_EQ(listTexts().size(), 3);
    EXPECT_TRUE(child<QLineEdit>("renameMap")->isEnabled());
}

TEST_F(MapsPanelList, AGrayMapShowsTheValueAndAColorMapItsColorRow) {
    auto* value = child<ValueSlider>("paintValue");
    auto* colorRow = child<QWidget>("paintColorRow");
    auto* channel = child<QComboBox>("showChannel");
    struct Case {
        int row;
        bool color;
    };
    // The color map stands in the middle so that the rows are seen to switch both ways: to color
    // after density, and back to the value with clump.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{0, false}}) {
        clickRow(c.row);
        SCOPED_TRACE(panel.selectedMap());
        EXPECT_EQ(colorRow->isVisibleTo(&panel), c.color);
        EXPECT_EQ(rowLabelShown(colorRow), c.color) << "the Color label goes with its row";
        EXPECT_EQ(value->isVisibleTo(&panel), !c.color);
        EXPECT_EQ(channel->isEnabled(), c.color);
    }
    EXPECT_EQ(
        qobject_cast<QLabel*>(
            qobject_cast<QFormLayout*>(colorRow->parentWidget()->layout())->labelForField(colorRow))
            ->text(),
        "Color");
}

TEST_F(MapsPanelList, RefreshMirrorsTheShownMapWithoutASignalOrAWrite) {
    document->setPaintTarget("tint", "g");
    // No map in the list is called elsewhere, so a write by the panel to the attribute would show
    // against the snapshot taken next.
    session.tool.settings.brush.attribute = "elsewhere";
    const BrushPaintFields brush = brushPaintFieldsOf(session);
    panel.selectMap("tint");
    panel.refresh();
    EXPECT_TRUE(child<QCheckBox>("showOnScalp")->isChecked());
    EXPECT_EQ(child<QComboBox>("showChannel")->currentText(), "g");
    panel.selectMap("density");
    // The box tells whether the selected map is the one shown. tint is still shown, so with
    // density selected the box is unticked, and that change must not be taken for a click that
    // hides tint.
    EXPECT_FALSE(child<QCheckBox>("showOnScalp")->isChecked());
    panel.refresh();
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_EQ(document->paintMap, "tint");
    EXPECT_EQ(document->paintChannel, "g");
    EXPECT_EQ(brushPaintFieldsOf(session), brush);
}

TEST_F(MapsPanelList, TheChannelIsSentAgainOnlyWhileTheMapIsShown) {
    panel.selectMap("tint");
    auto* channel = child<QComboBox>("showChannel");
    channel->setFocus();
    // Key_Down moves the combo one item on, here to r. No map is shown yet, so the choice stays in
    // the panel.
    QTest::keyClick(channel, Qt::Key_Down);
    EXPECT_EQ(channel->currentText(), "r");
    EXPECT_EQ(document->paintMap, "");
    EXPECT_THAT(log.take(), IsEmpty());

    // Ticking the box sends map and channel together, and so the r chosen earlier now gets to the
    // document.
    QTest::mouseClick(child<QCheckBox>("showOnScalp"), Qt::LeftButton);
    EXPECT_EQ(document->paintMap, "tint");
    EXPECT_EQ(document->paintChannel, "r");
    EXPECT_THAT(log.take(), ElementsAre("display"));

    // With tint shown, a change of channel goes out at once and logs its own display event.
    QTest::keyClick(channel, Qt::Key_Down);
    EXPECT_EQ(document->paintMap, "tint");
    EXPECT_EQ(document->paintChannel, "g");
    EXPECT_THAT(log.take(), ElementsAre("display"));

    QTest::mouseClick(child<QCheckBox>("showOnScalp"), Qt::LeftButton);
    EXPECT_EQ(document->paintMap, "");
    EXPECT_FALSE(child<QCheckBox>("showOnScalp")->isChecked());
    EXPECT_THAT(log.take(), ElementsAre("display"));
}

// The path in a core text that sends the user here: "Maps > <group> > <row>: <items> > <button>".
struct MapsPanelPath {
    QString panel;
    QString group;
    QString row;
    QStringList items;
    QString button;
};

// Cuts the first such path into its steps. "(Maps > New map > For: Setting: Density > Create)."
// gives the panel Maps, the group New map, the row For, the item Setting: Density and the button
// Create. A text without a path, or with fewer than four steps, throws, so the test fails and
// quotes that text.
MapsPanelPath mapsPanelPathIn(const std::string& text) {
    const QString all = QString::fromStdString(text);
    const qsizetype start = all.indexOf(QLatin1String("Maps > "));
    if (start < 0)
        throw std::runtime_error("no path to the Maps panel in: " + text);
    const QStringList steps = all.mid(start).split(QLatin1String(" > "));
    if (steps.size() < 4)
        throw std::runtime_error("a short path in: " + text);
    MapsPanelPath path;
    path.panel = steps[0];
    path.group = steps[1];
    // The first colon divides the step, because an item may contain one as well: For is the row
    // and Setting: Density the rest.
    const qsizetype colon = steps[2].indexOf(QLatin1String(": "));
    path.row = steps[2].left(colon);
    // Alternatives are joined by "or": the width message yields Setting: Width and Setting:
    // Density.
    for (QString item : steps[2].mid(colon + 2).split(QLatin1String(" or "))) {
        // "Setting: Density (Width, Length...)" names more in its brackets.
        if (const qsizetype bracket = item.indexOf(QLatin1String(" (")); bracket >= 0)
            item.truncate(bracket);
        path.items.push_back(item);
    }
    // The last step runs on into the sentence, so it is cut at the first space, closing bracket or
    // full stop: "Create makes, links and picks it;" gives Create. The button's caption must
    // therefore be a single word.
    path.button = steps[3].section(QRegularExpression(QStringLiteral("[ ).]")), 0, 0);
    return path;
}

TEST_F(MapsPanelList, EveryControlTheBrushTextsNameIsThere) {
    std::string widthMessage;
    // The text of the refusal is what the test needs. If setTool did not throw, widthMessage would
    // stay empty and the next check would fail.
    try {
        BrushToolSettings().setTool("width");
    } catch (const std::invalid_argument& refused) {
        widthMessage = refused.what();
    }
    EXPECT_THAT(widthMessage, HasSubstr("(Maps > New map > For: Setting: Width or Setting: Density "
                                        "> Create makes, links and picks it;"));
    const std::string eraseHelp = brushTool("erase")->help;
    EXPECT_THAT(eraseHelp, HasSubstr("(Maps > New map > For: Setting: Density > Create)."));
    const std::string paintHelp = brushTool("paint")->help;
    EXPECT_THAT(paintHelp, HasSubstr("Maps > New map > For: Setting: Density (Width, Length...) > "
                                     "Create makes a map a setting reads"));

    // The checks above fix the wording; this loop holds the widgets to it. Renaming a group, row,
    // item or button on one side alone makes the test fail.
    for (const std::string& text : {widthMessage, eraseHelp, paintHelp}) {
        SCOPED_TRACE(text);
        const MapsPanelPath path = mapsPanelPathIn(text);
        EXPECT_EQ(panel.windowTitle(), path.panel);
        QGroupBox* group = nullptr;
        for (QGroupBox* box : panel.findChildren<QGroupBox*>())
            if (box->title() == path.group)
                group = box;
        ASSERT_NE(group, nullptr) << path.group.toStdString();
        auto* form = qobject_cast<QFormLayout*>(group->layout());
        QComboBox* row = nullptr;
        // The form is searched by the label's text, as its rows are known only by index. A row may
        // have no label item, hence the null checks before the text is read.
        for (int i = 0; i < form->rowCount(); ++i) {
            auto* label =
                qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)
                                          ? form->itemAt(i, QFormLayout::LabelRole)->widget()
                                          : nullptr);
            QLayoutItem* field = form->itemAt(i, QFormLayout::FieldRole);
            if (label && label->text() == path.row && field)
                row = qobject_cast<QComboBox*>(field->widget());
        }
        ASSERT_NE(row, nullptr) << path.row.toStdString();
        for (const QString& item : path.items) {
            // findText returns -1 for an item the combo lacks.
            EXPECT_GE(row->findText(item), 0) << item.toStdString();
        }
        bool button = false;
        for (const QAbstractButton* candidate : group->findChildren<QAbstractButton*>())
            button = button || candidate->text() == path.button;
        EXPECT_TRUE(button) << path.button.toStdString();
    }
}

TEST_F(MapsPanelList, TheGroupsAndThePaintMapChooserCarryTheirNames) {
    QStringList titles;
    for (const QGroupBox* box : panel.findChildren<QGroupBox*>())
        titles.push_back(box->title());
    EXPECT_EQ(titles, (QStringList{"New map", "Paint"}));
    auto* chooser = child<QComboBox>("paintMap");
    auto* form = qobject_cast<QFormLayout*>(chooser->parentWidget()->layout());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->itemAt(0, QFormLayout::FieldRole)->widget(), chooser) << "the first row";
    EXPECT_EQ(qobject_cast<QLabel*>(form->labelForField(chooser))->text(), "Map");
    // The entry for making a map comes last, behind the maps. Its data is "new", without the dots
    // of its caption, so code that looks for it by data must not use the caption.
    EXPECT_EQ(chooser->itemText(chooser->count() - 1), "New...");
    EXPECT_EQ(chooser->itemData(chooser->count() - 1).toString(), "new");
}

} // namespace
} // namespace velloran::app::paneltest
