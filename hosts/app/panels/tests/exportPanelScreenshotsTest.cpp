#include "exportPanelFixtures.h"
#include "panelScreenshots.h"

#include "app/ui/styleSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velloran::app::paneltest {
namespace {

// The export panel as the overlay shows it, 316 pixels wide over a stand-in viewport, on the
// display (xcb) with the application's style sheet, for a person to look at.
class exportPanelScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        host.resize(376, 1500);
        panel = new ExportPanel(&host);
        panel->move(30, 20);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        panel->syncDocument(true, 12, true, 1, 48, QStringLiteral("grooms/hair.groom"));
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Checks that the whole panel shows without scrolling, that nothing shown sticks out on the
    // right and that every label and box is as wide as it needs, that every control
    // is drawn where it lies and nothing under the panel shows through, then writes the PNG.
    void grab(const char* name) {
        QApplication::processEvents();
        auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("exportScroll"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name << ": the panel fits";
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
        const QWidget* view = scroll->viewport();
        for (const QWidget* widget : scroll->widget()->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            const QRect placed(widget->mapTo(view, QPoint(0, 0)), widget->size());
            const std::string what = std::string(widget->metaObject()->className()) + " " +
                                     widget->objectName().toStdString();
            EXPECT_LE(placed.right(), view->width() - 1) << name << " " << what;
            EXPECT_LE(placed.bottom(), view->height() - 1) << name << " " << what;
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << name << " " << what;
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                EXPECT_LE(label->minimumSizeHint().width(), label->width())
                    << name << ": " << label->text().toStdString();
            }
        }
        const QImage image = panel->grab().toImage();
        ASSERT_EQ(image.width(), 316);
        checkAndSaveScreenshot(image, panel, panel, name);
        expectNothingShowsThrough(host, panel, 24, name);
    }

    ScratchCardPresetFolders folders;
    ViewportStandIn host;
    ExportPanel* panel = nullptr;
};

TEST_F(exportPanelScreenshots, TheAlembicTarget) {
    panel->findChild<QCheckBox*>(QStringLiteral("frameRange"))->setChecked(true);
    grab("export_alembic");
}

TEST_F(exportPanelScreenshots, TheUnrealTarget) {
    panel->setFormat(2);
    grab("export_unreal");
}

TEST_F(exportPanelScreenshots, TheCardsTarget) {
    panel->setFormat(3);
    grab("export_cards");
}

TEST_F(exportPanelScreenshots, TheMapsTargetWithItsPackingOfFourFiles) {
    panel->setFormat(5);
    auto* chooser = panel->findChild<QComboBox*>(QStringLiteral("mapPreset"));
    chooser->setCurrentIndex(chooser->findText(QStringLiteral("Unreal (packed)")));
    panel->findChild<QCheckBox*>(QStringLiteral("advancedPacking"))->setChecked(true);
    panel->addFile();
    grab("export_maps");
}

TEST_F(exportPanelScreenshots, BusyAtFortyPercent) {
    panel->findChild<QCheckBox*>(QStringLiteral("frameRange"))->setChecked(true);
    panel->setBusy(true);
    panel->setProgress(4, 10);
    grab("export_busy");
}

} // namespace
} // namespace velloran::app::paneltest
