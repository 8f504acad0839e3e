/*
 * Checks how the panel's paint controls reach the brush session and when they must not. Changes by
 * the user are copied into the session's tool settings and announced as "brush", while painting
 * the selected map also fills in its name, kind and texture path and then emits "paint". Filling
 * the panel from code, by selecting or refreshing, has to stay silent. The last tests cover the
 * map chooser, which mirrors the list and can also create a map.
 */
#include "mapsPanelFixtures.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gmock/gmock.h>

namespace velloran::app::paneltest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MapsPanelPaint : public MapsPanelTest {
protected:
    // Clicks the slider's track at the fraction of its length.
    static void clickTrack(ValueSlider& slider, double fraction) {
        // Aims by the track's own rectangle, as the slider is wider than its track. A fraction of
        // 0 hits the left end, which gives the lowest value.
        const QRect track = slider.trackRect();
        QTest::mouseClick(&slider, Qt::LeftButton, {},
                          QPoint(track.left() + int(fraction * track.width()), track.center().y()));
    }
    QCheckBox* channel(const char* name) const {
        // The temporary string lives until the end of the full expression, so its characters stay
        // valid throughout the lookup.
        return child<QCheckBox>((std::string("paintChannel_") + name).c_str());
    }
};

TEST_F(MapsPanelPaint, TheChannelBoxesGiveTheBrushItsMask) {
    panel.selectMap("tint");
    struct Case {
        std::array<bool, 4> ticked;
        int32_t mask;
    };
    // The bits are r = 1, g = 2, b = 4 and a = 8, so r and b give 1 + 4 = 5. No box ticked means
    // all channels, 15, the same as all four ticked. Each row must differ from the state before
    // it, the first from the boxes' initial state, or no signal would be logged for back() to
    // read.
    for (const Case& c :
         {Case{{false, false, false, false}, 15}, Case{{false, false, false, true}, 8},
          Case{{true, false, true, false}, 5}, Case{{true, true, true, true}, 15}}) {
        const char* names[] = {"r", "g", "b", "a"};
        // Clicks only the boxes that differ from the row. Every click passes through an
        // intermediate mask, so the mask is compared after the last one.
        for (int i = 0; i < 4; ++i)
            if (channel(names[i])->isChecked() != c.ticked[std::size_t(i)])
                QTest::mouseClick(channel(names[i]), Qt::LeftButton);
        EXPECT_EQ(session.tool.settings.paintChannels, c.mask);
        EXPECT_EQ(log.take().back(), "brush");
    }
}

TEST(MapsPanelPaintAlone, WithoutABrushSessionTheValueReachesNothing) {
    // Assembled by hand because the shared fixture gives its panel a brush session.
    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document = mapsDocument(folder);
    MapsPanel panel;
    panel.resize(380, 900);
    panel.setDocument(document.get());
    panel.show();
    MapsSignalLog log(panel);
    auto* value = panel.findChild<ValueSlider*>("paintValue");
    const QRect track = value->trackRect();
    // Two pixels in from the left end, far enough from the middle to bring the value below 0.5.
    QTest::mouseClick(value, Qt::LeftButton, {}, QPoint(track.left() + 2, track.center().y()));
    EXPECT_LT(value->value(), 0.5) << "the click moved the slider";
    // Without a session there is nothing to point at the map, so the call returns false and
    // "paint" is not emitted.
    EXPECT_FALSE(panel.paintSelected());
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(MapsPanelPaint, PaintSelectedPointsTheBrushAtTheMap) {
    // Written straight into the session and different from the panel's value, so a copy made too
    // early would show.
    session.tool.settings.brush.value = 0.2f;
    panel.selectMap("density");
    panel.setPaintValue(1.0);
    EXPECT_EQ(session.tool.settings.brush.value, 0.2f) << "the value waits for the next copy";
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_TRUE(panel.paintSelected());
    // The order matters: the settings are complete before painting is requested, so a receiver of
    // "paint" can rely on them.
    EXPECT_THAT(log.take(), ElementsAre("brush", "paint"));
    // A reference to the live settings, so the checks further down see what each later paint
    // request wrote.
    const BrushToolSettings& settings = session.tool.settings;
    EXPECT_EQ(settings.tool, BrushToolKind::brush);
    EXPECT_EQ(settings.brush.mode, BrushMode::paint);
    EXPECT_EQ(settings.brush.attribute, "density");
    EXPECT_EQ(settings.paintKind, "vertices");
    EXPECT_EQ(settings.texturePath, "");
    EXPECT_EQ(settings.brush.value, 1.0f);

    panel.selectMap("clump");
    click("paintThisMap");
    EXPECT_EQ(settings.paintKind, "guides");
    EXPECT_EQ(settings.brush.attribute, "clump");
    // Only a texture map sets a path; for the other kinds it has to be empty.
    EXPECT_EQ(settings.texturePath, "");

    panel.selectMap("tint");
    child<ColorEditor>("paintColor")->setColor({0.2f, 0.4f, 0.6f});
    child<ValueSlider>("paintAlpha")->setValue(0.5);
    EXPECT_TRUE(panel.paintSelected());
    EXPECT_EQ(settings.paintKind, "texture");
    EXPECT_EQ(settings.texturePath, document->textureMapPath("tint"));
    EXPECT_FALSE(settings.texturePath.empty());
    // The first three values come from the colour editor and the fourth from the alpha slider.
    EXPECT_THAT(settings.paintColor, ElementsAre(0.2f, 0.4f, 0.6f, 0.5f));
}

TEST_F(MapsPanelPaint, ATextureMapSaysThatPaintingWritesItsImageAtOnce) {
    auto* note = child<QLabel>("paintWritesImage");
    const std::string image = document->findMap("tint")->image;
    ASSERT_FALSE(image.empty());
    const QString file = QFileInfo(QString::fromStdString(image)).fileName();
    struct Case {
        const char* map;
        bool shown;
    };
    // "tint" comes twice, so the note is also checked for coming back after it was hidden.
    for (const Case& c :
         {Case{"tint", true}, Case{"density", false}, Case{"clump", false}, Case{"tint", true}}) {
        SCOPED_TRACE(c.map);
        panel.selectMap(c.map);
        EXPECT_EQ(note->isVisibleTo(&panel), c.shown);
    }
    EXPECT_EQ(note->text(), QStringLiteral("Painting writes the image %1 at once, at every stroke, "
                                           "undo and redo: discarding the groom's changes leaves "
                                           "the image as painted")
                                .arg(file));

    // Dropping the document has to hide the note even though a texture map was selected last.
    panel.setDocument(nullptr);
    EXPECT_FALSE(note->isVisibleTo(&panel));
}

TEST_F(MapsPanelPaint, WithNothingSelectedThereIsNoMapToPaint) {
    for (const char* name : {"clump", "density", "tint"})
        ASSERT_EQ(document->removeMap(name), "");
    // The maps were removed directly in the document, so the panel has to be refreshed to take
    // notice.
    panel.refresh();
    const std::string before = session.tool.settings.brush.attribute;
    EXPECT_FALSE(panel.paintSelected());
    EXPECT_THAT(log.take(), ElementsAre("message Pick a map to paint"));
    EXPECT_EQ(session.tool.settings.brush.attribute, before);
}

TEST_F(MapsPanelPaint, UserChangesReachTheBrushButNotWhileThePanelFillsItself) {
    panel.selectMap("tint");
    clickTrack(*child<ValueSlider>("paintAlpha"), 0.0);
    EXPECT_EQ(session.tool.settings.paintColor[3], 0.0f);
    EXPECT_THAT(log.take(), ElementsAre("brush"));

    // Changes made while a refresh is filling the list must not reach the brush.
    const BrushToolSettings before = session.tool.settings;
    // The handler runs inside refresh(), while the list is being filled. The flag limits it to one
    // run, since the current item can change more than once in a refresh, and a second click on
    // "g" would undo the first.
    bool changed = false;
    QObject::connect(child<QListWidget>("mapList"), &QListWidget::currentItemChanged, &panel, [&] {
        if (changed)
            return;
        changed = true;
        QTest::mouseClick(channel("g"), Qt::LeftButton);
        clickTrack(*child<ValueSlider>("paintAlpha"), 1.0);
        child<ColorEditor>("paintColor")->setSrgb(QColor(255, 0, 0), false);
    });
    panel.refresh();
    // Without this, the test would pass even if the refresh never changed the current item and
    // nothing was tried.
    ASSERT_TRUE(changed);
    // The box did change, so unchanged settings below mean that the panel held the change back,
    // not that the click missed.
    EXPECT_FALSE(channel("g")->isChecked()) << "the click arrived";
    EXPECT_EQ(session.tool.settings.paintChannels, before.paintChannels);
    EXPECT_EQ(session.tool.settings.paintColor, before.paintColor);
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(MapsPanelPaint, TheMapChooserFollowsTheListAndPicksIntoIt) {
    auto* chooser = child<QComboBox>("paintMap");
    // The names are in alphabetical order, not in the order of creation, which was density, tint,
    // clump. "New..." comes last.
    EXPECT_EQ(itemTexts(*chooser), (QStringList{"clump", "density", "tint", "New..."}));
    EXPECT_EQ(chooser->itemData(1).toString(), "density");
    EXPECT_EQ(chooser->currentText(), "clump");
    panel.selectMap("tint");
    EXPECT_EQ(chooser->currentText(), "tint");
    EXPECT_THAT(log.take(), IsEmpty());

    chooser->setFocus();
    // Up from "tint" at index 2 reaches "density" at 1, and the list's selection follows without a
    // signal.
    QTest::keyClick(chooser, Qt::Key_Up);
    EXPECT_EQ(panel.selectedMap(), "density");
    EXPECT_EQ(chooser->currentText(), "density");
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(MapsPanelPaint, NewInTheChooserRunsCreate) {
    panel.activateWindow();
    // A widget gets keyboard focus only in an active window, and the last check of this test reads
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    auto* chooser = child<QComboBox>("paintMap");
    auto* name = child<QLineEdit>("newMapName");
    QTest::keyClicks(name, "mask");
    chooser->setFocus();
    // End jumps to the last item, "New...", which creates a map from the name already typed and
    // then selects it.
    QTest::keyClick(chooser, Qt::Key_End);
    EXPECT_THAT(log.take(), ElementsAre("edited"));
    EXPECT_EQ(panel.selectedMap(), "mask");
    EXPECT_EQ(chooser->currentText(), "mask");
    EXPECT_EQ(undoLabels().back(), "create map mask");

    // The name field was emptied by the successful create, so these keys spell the whole name.
    QTest::keyClicks(name, "density");
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_End);
    EXPECT_THAT(log.take(), ElementsAre("message the groom already has a map named 'density'"));
    EXPECT_EQ(chooser->currentText(), "mask") << "back on the list's map";
    // After a refusal the focus goes from the chooser to the name field, where the name can be
    // changed.
    EXPECT_EQ(QApplication::focusWidget(), name);
}

} // namespace
} // namespace velloran::app::paneltest
