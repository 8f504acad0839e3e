/*
 * Puts the overlay host into one visible state after another, saves a picture of each, and
 * compares widget geometry and single pixels with values worked out from the theme. SetUp gives
 * each test the same 1280 by 800 host with a modified document; a test changes that state and then
 * calls grab. Because grab handles pending events before it renders, geometry and pixels are read
 * after it, not straight after a setter. Expected colours are theme fills laid over one flat
 * background. Widget coordinates serve directly as image coordinates, so one widget pixel has to
 * be one image pixel.
 */
#include "../../ui/tests/screenshotChecks.h"
#include "../../ui/tests/widgetImages.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/PanelRail.h"
#include "app/overlay/readoutRuns.h"
#include "app/overlay/statusLine.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ShadowText.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "app/ui/themeLookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace velloran::app {
namespace {

// A flat dark stand-in for the 3D view, so that glass fills over it can be computed.
class FlatViewport : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), background()); }

public:
    static QColor background() { return QColor(46, 50, 58); }
};

// The host over the stand-in, taken on the display (the xcb platform), for a person to look at.
class overlayScreenshots : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, which is why the tests
    // use the host without a null check.
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        ASSERT_TRUE(theme::glass()) << "the pixel checks expect the default glass theme";
        host = std::make_unique<OverlayHost>(new FlatViewport);
        host->resize(1280, 800);
        // The first test measures this same name to find the modified dot, so the two strings have
        // to stay equal.
        host->setDocumentState("braided_ponytail.groom", true);
        host->setBrushMode("comb", false);
        host->setUndoRedo(true, false, "Undo comb", "Redo");
        host->show();
        // Showing a window is only a request on this platform. The wait lets the window system map
        // it before a picture is taken.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // Checks that every control shown is drawn where the layout puts it and that nothing under
    // a glass panel shows through it (the rail and the bar show the view through by design), and
    // writes the picture to build/<preset>/screenshots/overlay/<name>.png.
    QImage grab(const char* name) {
        // Setters may leave layout and resize events in the queue. Handling them first makes the
        // picture and the geometry checks see the final layout.
        QApplication::processEvents();
        const QImage image = host->grab().toImage();
        for (QObject* child : host->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget == host->viewport())
                continue;
            expectDrawnWhereLaidOut(image, host.get(), widget, name);
            // The cast gives null for children that are not glass panels, and hidden panels are
            // left out because they leave no pixels to check.
            auto* panel = qobject_cast<GlassPanel*>(widget);
            if (panel && panel->isVisible() && panel != host->brushRail() &&
                panel != host->brushBar())
                expectNothingShowsThrough(image, host.get(), panel, FlatViewport::background(),
                                          static_cast<int>(panel->radius()), name);
        }
        const QDir folder(QStringLiteral(VELLORAN_OVERLAY_SCREENSHOTS));
        // mkpath also succeeds when the folder is already there, so repeated runs overwrite the
        // pictures.
        EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
        EXPECT_TRUE(image.save(folder.filePath(QString::fromUtf8(name) + ".png")));
        return image;
    }

    // Looks through all descendants of the host for both the name and the type T. A miss is
    // recorded with EXPECT because ASSERT needs a function returning void.
    template <class T>
    T* find(const char* name) {
        T* child = host->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Simple content for a panel, made without a parent and handed to addPanel. The stretch at the
    // end keeps the three labels together at the top.
    QWidget* mapsContent() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        for (const char* text : {"density", "clump", "curl"}) {
            auto* label = new QLabel(text, content);
            label->setStyleSheet(QString("color: %1;").arg(theme::text().name()));
            layout->addWidget(label);
        }
        layout->addStretch();
        return content;
    }

    std::unique_ptr<OverlayHost> host;
};

TEST_F(overlayScreenshots, GroomWithCollapsedRailsAndThePill) {
    const QImage image = grab("groom");
    EXPECT_TRUE(find<QWidget>("brushPill")->isVisible());
    BrushRail* rail = host->brushRail();
    const int x = rail->x() + rail->collapsedWidth() / 2;
    int dividers = 0;
    for (int i = 0; i < rail->itemCount(); ++i) {
        if (!rail->endsGroup(i))
            continue;
        ++dividers;
        const int y = rail->y() + rail->dividerY(i);
        // Two rows below the line is past both rows it touches, so this sample is plain glass and
        // can serve as the base for the expected blend.
        const QColor glass = image.pixelColor(x, y + 2);
        // The antialiased line covers half of its row and half of the row above.
        QColor half = theme::washSoft();
        // Half coverage is the same as half the alpha: a wash of alpha 0.10 would be laid over the
        // glass at 0.05.
        half.setAlphaF(half.alphaF() / 2);
        EXPECT_TRUE(pixelNear(image.pixelColor(x, y), over(half, glass))) << i;
        EXPECT_TRUE(pixelNear(glass, over(theme::panelFill(), FlatViewport::background()))) << i;
    }
    // Without this count the loop would also pass if no item ended a group.
    EXPECT_EQ(dividers, 4);

    // The modified dot: yellow, 10 pixels after the name.
    auto* title = find<ShadowText>("documentTitle");
    // The width is only right if the font here is the one the title is drawn with.
    const int nameWidth =
        QFontMetrics(theme::uiFont(17, 800)).horizontalAdvance("braided_ponytail.groom");
    // The gap is 10 and another 3 reaches into the dot: with the title at x 100 and a name 200
    // wide, the sample is at x 313.
    const QPoint dotCentre(title->x() + nameWidth + 10 + 3, title->y() + title->height() / 2);
    EXPECT_TRUE(pixelNear(image.pixelColor(dotCentre), theme::yellow()));
}

TEST_F(overlayScreenshots, RailsExpandedWithPinnedLabels) {
    host->setRailLabelsPinned(true);
    grab("rails_pinned");
    EXPECT_EQ(host->brushRail()->width(), host->brushRail()->expandedWidth());
    EXPECT_EQ(host->panelRail()->width(), host->panelRail()->expandedWidth());
    // The collapsed rails of the first test come with a visible pill; with the labels pinned it
    // has to be gone.
    EXPECT_FALSE(find<QWidget>("brushPill")->isVisible());
}

TEST_F(overlayScreenshots, LookWithTheCard) {
    host->setMode(OverlayHost::Mode::Look);
    grab("look");
    EXPECT_TRUE(find<QWidget>("lookCard")->isVisible());
}

TEST_F(overlayScreenshots, TheGraphShown) {
    host->setGraphShown(true, 6);
    grab("graph");
    EXPECT_TRUE(find<QWidget>("closeGraphButton")->isVisible());
}

TEST_F(overlayScreenshots, AShortWindowShrinksTheRailButtons) {
    // Only the height differs from SetUp, 640 instead of 800, so a smaller button is the rail's
    // answer to the lost height.
    host->resize(1280, 640);
    grab("short_window");
    EXPECT_LT(host->brushRail()->button(0)->height(), 44);
    EXPECT_LE(host->brushRail()->geometry().bottom(), 640);
}

TEST_F(overlayScreenshots, TheMapsFrameBesideItsRailButton) {
    host->addPanel(2, "Maps", theme::yellow(), mapsContent());
    host->setPanelVisible(2, true);
    const QImage image = grab("maps_open");
    FloatingPanel* frame = host->panel(2);
    // QRect::right() is the last column inside the frame, hence the + 1. A frame at x 900 that is
    // 300 wide has right() 1199, so the rail has to start at 1212 for a gap of 12.
    EXPECT_EQ(frame->geometry().right() + 1, host->panelRail()->x() - 12);
    auto* maps = find<QWidget>("panelButton2");
    auto* groups = find<QWidget>("panelButton0");
    // An assertion, since comparing the checked and the normal fill says nothing if the button is
    // not checked.
    ASSERT_TRUE(find<QAbstractButton>("panelButton2")->isChecked());
    // Inside the circle, left of the icon: the checked fill over the view, and the normal fill.
    const QPoint inside(8, 24);
    EXPECT_TRUE(pixelNear(image.pixelColor(maps->mapTo(host.get(), inside)),
                          over(theme::washStrong(), FlatViewport::background())));
    EXPECT_TRUE(pixelNear(image.pixelColor(groups->mapTo(host.get(), inside)),
                          over(theme::panelFill(), FlatViewport::background())));
}

TEST_F(overlayScreenshots, ANoteAndAnErrorAboveTheBrushBar) {
    host->setStatusText("Saved braided_ponytail.groom", false);
    auto* panel = find<QWidget>("statusLine");
    auto* dot = find<QWidget>("statusDot");
    QImage image = grab("status_note");
    // bottom() is the last row inside the panel, so + 1 makes this an exact gap of 12 pixels above
    // the bar.
    EXPECT_EQ(panel->geometry().bottom() + 1, host->brushBar()->y() - 12);
    // Worked out again at each call, because the panel may move or change size with its text. The
    // dot's geometry is relative to the panel, so the panel's position is added.
    const auto dotCentre = [&] { return panel->pos() + dot->geometry().center(); };
    EXPECT_TRUE(pixelNear(image.pixelColor(dotCentre()), theme::emerald()));
    EXPECT_TRUE(pixelNear(image.pixelColor(panel->x() + 6, panel->y() + panel->height() / 2),
                          over(theme::sheetFill(), FlatViewport::background())));

    host->setStatusText("cannot read 'braided_ponytail.groom': the file ends inside a strand "
                        "block, so the last 120 strands are missing",
                        true);
    image = grab("status_error");
    EXPECT_EQ(panel->geometry().bottom() + 1, host->brushBar()->y() - 12);
    EXPECT_TRUE(pixelNear(image.pixelColor(dotCentre()), theme::redLight()));
    const QColor fill = statusErrorFill(theme::sheetFill(), theme::red());
    // 0.92 of 255 is 234.6, so 235 is the smallest whole alpha that reaches it.
    EXPECT_GE(fill.alpha(), 235) << "at least 0.92 of 255";
    EXPECT_TRUE(pixelNear(image.pixelColor(panel->x() + 6, panel->y() + panel->height() / 2),
                          over(fill, FlatViewport::background())));
}

TEST_F(overlayScreenshots, TheBrushReadoutWithAGpuTag) {
    host->setBrushReadout(1234567, 8.26, ReadoutTime::dab, "GPU", theme::purple());
    grab("brush_readout");
    auto* readout = find<ShadowText>("brushReadout");
    EXPECT_TRUE(readout->isVisible());
    // The readout has to be resized along with its text; a size left from an earlier text would
    // differ from the hint.
    EXPECT_EQ(readout->size(), readout->sizeHint());
}

TEST_F(overlayScreenshots, TheRefineReadoutWhileRefining) {
    host->setMode(OverlayHost::Mode::Look);
    host->setRefinement(true, 5, 32, 0);
    grab("refine_readout");
    auto* readout = find<ShadowText>("refineReadout");
    EXPECT_TRUE(readout->isVisible());
    EXPECT_EQ(readout->size(), readout->sizeHint());
}

TEST_F(overlayScreenshots, TheStartHint) {
    host->showStartHint(true);
    grab("start_hint");
    EXPECT_TRUE(host->startHintShown());
}

TEST_F(overlayScreenshots, APromptWithThreeButtons) {
    // Only Save carries the true flag. The last member of each button stays empty, as the test
    // presses none of them.
    host->showPrompt("Unsaved changes",
                     "braided_ponytail.groom has changes that are not saved. Save them before "
                     "closing?",
                     {{"Save", true, {}}, {"Discard", false, {}}, {"Cancel", false, {}}});
    grab("prompt_buttons");
    EXPECT_TRUE(host->promptShown());
}

TEST_F(overlayScreenshots, ATextPrompt) {
    host->showTextPrompt("Save as preset",
                         "A name for this look in the presets menu:", "Long braids", "Save",
                         [](const QString&) {});
    grab("prompt_text");
    EXPECT_TRUE(find<QWidget>("promptLine")->isVisible());
}

TEST_F(overlayScreenshots, TheEmptyStateWithRecentFilesInGroomAndInLook) {
    // An empty name replaces the document from SetUp, which brings up the empty state.
    host->setDocumentState({}, false);
    host->setRecentFiles({"/shots/hero/braided_ponytail.groom", "/shots/hero/short_fur.groom",
                          "/shots/creature/feathers_wing_left_final_version_with_coverts.groom",
                          "/meshes/head_scan.obj", "/anim/run_cycle.groom"});
    grab("empty_groom");
    auto* card = find<QWidget>("emptyCard");
    EXPECT_TRUE(card->isVisible());
    host->setMode(OverlayHost::Mode::Look);
    grab("empty_look");
    EXPECT_TRUE(card->isVisible());
    // With a document open, Look mode shows the look card; without one the empty card stays in its
    // place.
    EXPECT_FALSE(host->lookCard()->isVisible());
}

} // namespace
} // namespace velloran::app
