#include "mapsPanelFixtures.h"
#include "panelScreenshots.h"

#include "app/ui/FloatingPanel.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velloran::app::paneltest {
namespace {

// The Maps frame as the overlay shows it in its slot, 380 pixels wide, on the display (xcb)
// with the application's style sheet, for a person to look at.
class mapsPanelScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        document = mapsDocument(folder);
        panel = new MapsPanel;
        panel->setBrushSession(&session);
        frame = new FloatingPanel(panel->windowTitle(), theme::emerald(), panel, &host);
        host.resize(440, 980);
        frame->setGeometry(30, 20, 380, 940);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Checks that nothing needs a horizontal scroll bar and every shown child lies inside the
    // panel, that every control is drawn where it lies and nothing under the frame shows through,
    // and writes the frame to build/<preset>/screenshots/panels/<name>.png.
    void grab(const char* name) {
        QApplication::processEvents();
        const auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("mapsScroll"));
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name << ": all of it in view";
        for (const QWidget* widget : panel->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow() || !widget->objectName().size())
                continue;
            const QRect placed(widget->mapTo(panel, QPoint(0, 0)), widget->size());
            EXPECT_LE(placed.right(), panel->width() - 1)
                << name << " " << widget->objectName().toStdString();
        }
        const QImage image = frame->grab().toImage();
        ASSERT_EQ(image.width(), 380);
        checkAndSaveScreenshot(image, frame, frame, name);
        expectNothingShowsThrough(host, frame, 20, name);
    }

    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document;
    BrushSession session;
    ViewportStandIn host;
    MapsPanel* panel = nullptr;
    FloatingPanel* frame = nullptr;
};

TEST_F(mapsPanelScreenshots, NoDocument) {
    panel->setDocument(nullptr);
    grab("maps_empty");
}

TEST_F(mapsPanelScreenshots, AGrayMapSelected) {
    panel->setDocument(document.get());
    panel->selectMap("density");
    grab("maps_gray");
}

TEST_F(mapsPanelScreenshots, AColorMapSelected) {
    panel->setDocument(document.get());
    panel->selectMap("tint");
    grab("maps_color");
}

TEST_F(mapsPanelScreenshots, OtherSettingChosen) {
    panel->setDocument(document.get());
    panel->selectMap("density");
    auto* forBox = panel->findChild<QComboBox*>(QStringLiteral("newMapFor"));
    forBox->setCurrentIndex(forBox->findData(QStringLiteral("other")));
    grab("maps_other_setting");
}

} // namespace
} // namespace velloran::app::paneltest
