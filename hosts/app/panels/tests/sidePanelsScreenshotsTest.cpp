#include "guidesPanelFixtures.h"
#include "panelScreenshots.h"

#include "app/panels/BrushPanel.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/RampEditor.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"
#include "brush/BrushToolSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace velloran::app::paneltest {
namespace {

// The Brush and Guide groups frames as the overlay shows them, 340 pixels wide, on the display
// (xcb) with the application's style sheet, for a person to look at.
class sidePanelScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        host.resize(400, 860);
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    QWidget* show(QWidget* panel, const QString& title) {
        frame = new FloatingPanel(title, theme::blue(), panel, &host);
        frame->setGeometry(30, 20, 340, 820);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        return panel;
    }

    // Checks that nothing needs a horizontal scroll bar, that every shown control lies inside
    // the scroll area's view and every one-line label is as wide as it needs, that every
    // control is drawn where it lies and nothing under the frame shows through, and writes the
    // frame to build/<preset>/screenshots/panels/<name>.png.
    void grab(QWidget* panel, const char* scrollName, const char* name) {
        QApplication::processEvents();
        const auto* scroll = panel->findChild<QScrollArea*>(QString::fromLatin1(scrollName));
        const QWidget* view = scroll->viewport();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
        for (const QWidget* widget : scroll->widget()->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow() || widget->parentWidget() == nullptr)
                continue;
            const QRect placed(widget->mapTo(view, QPoint(0, 0)), widget->size());
            EXPECT_LE(placed.right(), view->width() - 1)
                << name << " " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString();
            if (const auto* label = qobject_cast<const QLabel*>(widget);
                label && !label->wordWrap()) {
                EXPECT_LE(label->minimumSizeHint().width(), label->width())
                    << name << ": " << label->text().toStdString();
            }
        }
        const QImage image = frame->grab().toImage();
        ASSERT_EQ(image.width(), 340);
        checkAndSaveScreenshot(image, frame, frame, name);
        expectNothingShowsThrough(host, frame, 20, name);
    }

    ViewportStandIn host;
    FloatingPanel* frame = nullptr;
};

TEST_F(sidePanelScreenshots, TheBrushPanelWithTheFalloffCurveOn) {
    BrushSession session;
    session.tool.settings.setFalloffProfile("[[0, 1], [0.5, 0.56], [1, 0]]");
    session.tool.settings.brush.level = -1;
    auto* panel = new BrushPanel;
    panel->setGroups({"body", "tail", "body_children"});
    panel->setBrushSession(&session);
    show(panel, QStringLiteral("Brush"));
    EXPECT_TRUE(panel->findChild<RampEditor*>(QStringLiteral("falloffProfileCurve"))->isVisible());
    EXPECT_FALSE(
        panel->findChild<RampEditor*>(QStringLiteral("strengthProfileCurve"))->isVisible());
    grab(panel, "brushScroll", "brush");
    QScrollBar* rows =
        panel->findChild<QScrollArea*>(QStringLiteral("brushScroll"))->verticalScrollBar();
    rows->setValue(rows->maximum());
    grab(panel, "brushScroll", "brush_end");
    frame->deleteLater();
    QApplication::processEvents();
}

TEST_F(sidePanelScreenshots, TheGuideGroupsWithAHiddenGroupAndASelection) {
    std::unique_ptr<GroomDocument> document = guidesFixtureDocument();
    document->setGroupHidden("tail", true);
    auto* panel = new GuidesPanel;
    show(panel, QStringLiteral("Guide groups"));
    panel->setDocument(document.get());
    panel->selectGroup("body");
    panel->refresh();
    grab(panel, "guidesScroll", "guides");
    panel->setDocument(nullptr);
}

} // namespace
} // namespace velloran::app::paneltest
