#include "correctivesPanelFixtures.h"
#include "panelScreenshots.h"

#include "app/ui/FloatingPanel.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace velloran::app::paneltest {
namespace {

// The Correctives frame as the overlay shows it, 340 pixels wide, on the display (xcb) with the
// application's style sheet, for a person to look at.
class correctivesPanelScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also skips the test body, but TearDown still runs, and the panel and frame
        // pointers stay null.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        CorrectiveLayer held = correctiveLayer("layer");
        // The three layers cover the three forms of the Frames column: held on both sides, a
        // single shot (1.5 s is frame 36, with 6 frames of fade), and weight keys. The keyed one
        // is switched off to show an unticked row too.
        held.holdBefore = held.holdAfter = true;
        CorrectiveLayer shot = correctiveLayer("shot36");
        shot.time = 1.5;
        shot.fadeIn = shot.fadeOut = 0.25;
        shot.weight = 0.6f;
        CorrectiveLayer keyed = correctiveLayer("blink");
        keyed.weightCurve = {{1.0, 0.0f}, {1.5, 1.0f}};
        keyed.enabled = false;
        ASSERT_EQ(
            document->editSection("seed", StrokeSection::correctiveData,
                                  [&](std::string& text) {
                                      text = Correctives::toJson(Correctives{{held, shot, keyed}});
                                  }),
            "");
        document->currentTime = 1.5;
        panel = new CorrectivesPanel;
        panel->setBrushSession(&session);
        frame = new FloatingPanel(panel->windowTitle(), theme::purple(), panel, &host);
        // Leaves a margin of the host visible around the frame: 30 + 340 + 30 across and 20 + 520
        // + 20 down.
        host.resize(400, 560);
        frame->setGeometry(30, 20, 340, 520);
        panel->setDocument(document.get());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The style sheet belongs to the whole application and would otherwise carry over into later
    // tests.
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Checks that every shown child lies inside the panel and the tree's columns fit, that every
    // control is drawn where it lies and nothing under the frame shows through, and writes
    // the frame to build/<preset>/screenshots/panels/<name>.png.
    void grab(const char* name) {
        // Lets pending layout and paint events finish, so the positions measured below are final.
        QApplication::processEvents();
        for (const QWidget* widget : panel->findChildren<QWidget*>()) {
            // Hidden widgets have no meaningful place, windows are not laid out inside the panel,
            // and unnamed ones could not be identified in a failure.
            if (!widget->isVisible() || widget->isWindow() || widget->objectName().isEmpty())
                continue;
            // QRect::right() is left + width - 1, so a widget that ends flush with a panel of
            // width 340 has right 339; hence the - 1 in the check.
            const QRect placed(widget->mapTo(panel, QPoint(0, 0)), widget->size());
            EXPECT_LE(placed.right(), panel->width() - 1)
                << name << " " << widget->objectName().toStdString();
        }
        const auto* tree = panel->findChild<QTreeWidget*>(QStringLiteral("correctiveLayers"));
        for (int row = 0; row < tree->topLevelItemCount(); ++row)
            EXPECT_LE(tree->fontMetrics().horizontalAdvance(tree->topLevelItem(row)->text(2)),
                      tree->columnWidth(2))
                << name << ": the Frames column holds " << row;
        const QImage image = frame->grab().toImage();
        // The image is measured in device pixels, so this holds only at a scale factor of 1.
        ASSERT_EQ(image.width(), 340);
        checkAndSaveScreenshot(image, frame, frame, name);
        expectNothingShowsThrough(host, frame, 20, name);
    }

    std::unique_ptr<GroomDocument> document = correctivesDocument();
    BrushSession session;
    ViewportStandIn host;
    CorrectivesPanel* panel = nullptr;
    FloatingPanel* frame = nullptr;
};

TEST_F(correctivesPanelScreenshots, ThreeLayersOneOff) {
    panel->setTargetLayer("shot36");
    grab("correctives_layers");
}

TEST_F(correctivesPanelScreenshots, ASculptNodeAsTheTarget) {
    panel->setTargetNode("S1");
    // S1 holds sculpt edits, so the button that clears them must be on show before the picture is
    // taken.
    ASSERT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("clearNodeEdits"))->isVisible());
    grab("correctives_node");
}

} // namespace
} // namespace velloran::app::paneltest
