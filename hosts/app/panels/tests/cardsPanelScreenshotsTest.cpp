#include "cardsPanelFixtures.h"
#include "panelScreenshots.h"

#include "app/ui/styleSheet.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velloran::app::cardstest {
namespace {

// The Cards panel over a stand-in viewport at the size it asks for, on the display (xcb) with
// the application's style sheet, for a person to look at.
class cardsPanelScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        host.resize(360, 1000);
        panel = new CardsPanel(&host);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Places the panel at its size, checks that nothing shown sticks out of it or is squeezed
    // below what it needs, that every control is drawn where it lies and nothing under the panel
    // shows through, and writes it to screenshots/panels/<name>.png.
    void grab(const char* name) {
        panel->adjustSize();
        panel->move(22, 20);
        QApplication::processEvents();
        auto* scroll = panel->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name << ": all of it shows";
        const QRect inside(QPoint(0, 0), panel->size());
        for (const QWidget* widget : panel->findChildren<QWidget*>()) {
            if (!widget->isVisible() || qobject_cast<const QScrollBar*>(widget))
                continue;
            const QRect placed(widget->mapTo(panel, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(inside.contains(placed))
                << name << " " << widget->objectName().toStdString() << " sticks out";
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                EXPECT_LE(label->minimumSizeHint().width(), label->width())
                    << name << ": " << label->text().toStdString();
            }
        }
        const QRect area = panel->geometry().adjusted(-8, -8, 8, 8);
        const QImage image = host.grab(area).toImage();
        paneltest::checkAndSaveScreenshot(image, &host, panel, name, area.topLeft());
        paneltest::expectNothingShowsThrough(host, panel, 24, name);
    }

    paneltest::ViewportStandIn host;
    CardsPanel* panel = nullptr;
};

TEST_F(cardsPanelScreenshots, WithoutAGroom) { grab("cards_no_groom"); }

TEST_F(cardsPanelScreenshots, WithoutACardsNode) {
    std::unique_ptr<GroomDocument> document = cardsDocument();
    ASSERT_EQ(document->removeNodes({"A", "B"}), "");
    panel->setDocument(document.get());
    grab("cards_no_node");
}

TEST_F(cardsPanelScreenshots, WithANodeAndABakedPreview) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<GroomDocument> document = bakedCardsDocument(folder.path());
    panel->setDocument(document.get());
    panel->setShowCards(true);
    panel->setStats(12345, 24690, 3, true);
    grab("cards_baked");
}

TEST_F(cardsPanelScreenshots, BusyBaking) {
    std::unique_ptr<GroomDocument> document = cardsDocument();
    panel->setDocument(document.get());
    panel->setShowCards(true);
    panel->setStats(12345, 24690, 3, false);
    panel->setBusy(true);
    panel->setBakeProgress(40, 100);
    grab("cards_busy");
}

} // namespace
} // namespace velloran::app::cardstest
