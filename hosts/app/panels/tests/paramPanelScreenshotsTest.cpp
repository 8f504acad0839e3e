#include "panelFixtures.h"
#include "panelScreenshots.h"

#include "app/panels/collapsedSections.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"
#include "session/GroomSession.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velloran::app::paneltest {
namespace {

// The Node Settings frame as the overlay shows it in its slot, 340 pixels wide, taken on the
// display (the xcb platform) with the application's style sheet, for a person to look at.
class paramPanelScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        collapsedSections().clear();
        qApp->setStyleSheet(theme::styleSheet());
        document = fixtureDocument();
        panel = new ParamPanel;
        frame = new FloatingPanel(QStringLiteral("Node Settings"), theme::blue(), panel, &host);
        host.resize(400, 860);
        frame->setGeometry(30, 20, 340, 820);
        panel->setDocument(document.get());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Checks that every shown row lies inside the scroll area's view, from the same left edge,
    // with its one-line labels at least as wide as they need, that every
    // control is drawn where it lies and nothing under the frame shows through, and writes the
    // frame to build/<preset>/screenshots/panels/<name>.png.
    void grab(const char* name) {
        QApplication::processEvents();
        const auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("paramScroll"));
        const QWidget* viewport = scroll->viewport();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
        int left = -1;
        for (const ParamPanel::Row& row : panel->rows()) {
            if (!row.widget->isVisible())
                continue;
            const QRect placed(row.widget->mapTo(viewport, QPoint(0, 0)), row.widget->size());
            EXPECT_GE(placed.left(), 0) << name << " " << row.name;
            EXPECT_LE(placed.right(), viewport->width() - 1) << name << " " << row.name;
            if (left < 0)
                left = placed.left();
            EXPECT_EQ(placed.left(), left) << name << " " << row.name << ": rows align";
            for (const QLabel* label : row.widget->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->wordWrap()) {
                    EXPECT_LE(label->minimumSizeHint().width(), label->width())
                        << name << " " << row.name << ": " << label->text().toStdString();
                }
            }
        }
        for (const char* header : {"nodeTitle", "nodeNote", "nodeError", "nodeDescription"}) {
            const auto* label = panel->findChild<QLabel*>(QString::fromUtf8(header));
            if (label->isVisible()) {
                EXPECT_LE(label->geometry().right(), panel->width()) << name << " " << header;
            }
        }

        const QImage image = frame->grab().toImage();
        ASSERT_EQ(image.width(), 340);
        checkAndSaveScreenshot(image, frame, frame, name);
        expectNothingShowsThrough(host, frame, 20, name);
    }

    std::unique_ptr<GroomDocument> document;
    ViewportStandIn host;
    ParamPanel* panel = nullptr;
    FloatingPanel* frame = nullptr;
};

TEST_F(paramPanelScreenshots, TheProbeNodeWithAdvancedClosed) {
    panel->setNode("P1");
    ASSERT_TRUE(panel->sectionCollapsed("Advanced"));
    grab("probe");
    // The rest of the rows, down to the closed Advanced header.
    QScrollBar* rows =
        panel->findChild<QScrollArea*>(QStringLiteral("paramScroll"))->verticalScrollBar();
    rows->setValue(rows->maximum());
    grab("probe_end");
}

TEST_F(paramPanelScreenshots, AScatterWithItsResolutionNote) {
    panel->setNode("Scatter1");
    ASSERT_TRUE(panel->findChild<QLabel*>(QStringLiteral("nodeNote"))->isVisible());
    grab("scatter");
}

TEST_F(paramPanelScreenshots, ANodeWithAnErrorLine) {
    ASSERT_EQ(document->setParam("P2", "halt", true, true), "");
    document->session().evaluateFrame({});
    panel->setNode("P2");
    ASSERT_TRUE(panel->findChild<QLabel*>(QStringLiteral("nodeError"))->isVisible());
    grab("error");
}

} // namespace
} // namespace velloran::app::paneltest
