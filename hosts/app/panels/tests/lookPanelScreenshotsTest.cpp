#include "lookPanelFixtures.h"
#include "panelScreenshots.h"

#include "app/ui/FloatingPanel.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velloran::app::looktest {
namespace {

// The Look Settings frame as the overlay's slot 4 shows it, 380 pixels wide, on the display
// (xcb) with the application's style sheet, for a person to look at.
class lookPanelScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        host.resize(440, 900);
        panel = new LookPanel;
        frame = new FloatingPanel(QStringLiteral("Look Settings"), theme::blue(), panel, &host);
        frame->setGeometry(30, 20, 380, 860);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Scrolls the child of that object name (a group or a row) to the top of the view, checks that
    // nothing shown sticks out of the view on the right and that every label is as wide as it
    // needs, that every control is drawn where it lies and nothing under the frame shows through,
    // and writes the frame to build/<preset>/screenshots/panels/<name>.png.
    void grab(const char* top, const char* name) {
        QApplication::processEvents();
        auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("lookScroll"));
        const auto* first = panel->findChild<QWidget*>(QString::fromUtf8(top));
        ASSERT_NE(first, nullptr) << top;
        scroll->verticalScrollBar()->setValue(first->mapTo(scroll->widget(), QPoint(0, 0)).y());
        QApplication::processEvents();
        const QWidget* view = scroll->viewport();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
        for (const QWidget* widget : scroll->widget()->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            const QRect placed(widget->mapTo(view, QPoint(0, 0)), widget->size());
            EXPECT_LE(placed.right(), view->width() - 1)
                << name << " " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString();
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                << name << " " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString();
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                EXPECT_LE(label->minimumSizeHint().width(), label->width())
                    << name << ": " << label->text().toStdString();
            }
        }
        const QImage image = frame->grab().toImage();
        ASSERT_EQ(image.width(), 380);
        paneltest::checkAndSaveScreenshot(image, frame, frame, name);
        paneltest::expectNothingShowsThrough(host, frame, 20, name);
    }

    paneltest::ViewportStandIn host;
    LookPanel* panel = nullptr;
    FloatingPanel* frame = nullptr;
};

TEST_F(lookPanelScreenshots, TheHairGroup) { grab("hairGroup", "look_hair"); }

TEST_F(lookPanelScreenshots, TheSurfacesGroupOnASkinAndOnAnEyeSurface) {
    panel->setSurfaces(threeSurfaces());
    grab("surfacesGroup", "look_surfaces_skin");
    grab("transmission", "look_surfaces_skin_maps");
    panel->findChild<QComboBox*>(QStringLiteral("surface"))->setCurrentIndex(2);
    grab("surfacesGroup", "look_surfaces_eye");
}

TEST_F(lookPanelScreenshots, TheLightingGroupWithTwoLights) {
    LightingSetup two = lightingPreset("daylight");
    two.lights.resize(2);
    panel->setLighting(two);
    grab("lightingGroup", "look_lighting");
}

} // namespace
} // namespace velloran::app::looktest
