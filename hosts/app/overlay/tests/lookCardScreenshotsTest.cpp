#include "lookCardFixtures.h"

#include "../../ui/tests/screenshotChecks.h"
#include "../../ui/tests/widgetImages.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velloran::app::looktest {
namespace {

// A dark stand-in for the 3D viewport the card floats over.
class ViewportStandIn : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(52, 56, 64)); }
};

// The card over a stand-in viewport, taken on the display (the xcb platform) with the
// application's style sheet, for a person to look at.
class lookCardScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        ASSERT_TRUE(theme::glass()) << "the pixel checks expect the default glass theme";
        host.setStyleSheet(theme::styleSheet());
        card = new LookCard(&host);
        const QMetaObject& meta = LookCard::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(card, meta.method(i)));
        host.resize(320, 900);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void TearDown() override {
        for (const auto& spy : spies)
            EXPECT_EQ(spy->size(), 0) << spy->signal().toStdString() << ": a setter emitted";
    }

    // Places the card as the overlay does (its hint, within the limit), lets it lay out, checks
    // that every control shown is drawn where the layout puts it and returns its picture after
    // writing it to build/<preset>/screenshots/overlay/<name>.png.
    QImage grab(const char* name, int maxHeight = 860) {
        card->setMaxHeight(maxHeight);
        card->setGeometry(QRect(QPoint(24, 20), card->sizeHint()));
        QApplication::processEvents();
        const QImage image = card->grab().toImage();
        EXPECT_EQ(image.width(), 272) << name;
        expectDrawnWhereLaidOut(image, card, card, name);
        const QDir folder(QStringLiteral(VELLORAN_OVERLAY_SCREENSHOTS));
        EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
        EXPECT_TRUE(image.save(folder.filePath(QString::fromUtf8(name) + ".png")));
        return image;
    }

    // The colour at a point of a child, in the card's picture.
    QColor at(const QImage& image, const QWidget* child, QPoint point) const {
        return image.pixelColor(child->mapTo(card, point));
    }

    void expectCurrentTabRed(const QImage& image, int page) {
        const auto* tabs = card->findChild<Segmented*>(QStringLiteral("lookTabs"));
        const QRect segment = tabs->segmentRects()[std::size_t(page)];
        // Left of the label, clear of the rounded ends.
        const QPoint inside(segment.left() + 4, segment.center().y());
        EXPECT_TRUE(pixelNear(at(image, tabs, inside), theme::red())) << "page " << page;
    }

    static GroomColor hairColorNode() {
        GroomColor color;
        color.node = "hairColor1";
        color.melanin = 0.55f;
        color.redness = 0.35f;
        color.tipStrength = 0.3f;
        return color;
    }

    ViewportStandIn host;
    LookCard* card = nullptr;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

TEST_F(lookCardScreenshots, MaterialWithAHairColorNode) {
    // The node holds blonde's pigment, which its swatch's ring shows.
    GroomColor blonde = hairColorNode();
    blonde.melanin = hairMaterialPreset("blonde").melanin;
    blonde.redness = hairMaterialPreset("blonde").melaninRedness;
    card->setGroomColor(blonde);
    card->setMaterial(hairMaterialPreset("blonde"));
    const QImage image = grab("material_node");
    expectCurrentTabRed(image, 0);
    const auto* ringed = card->findChild<QAbstractButton*>(QStringLiteral("swatch_blonde"));
    ASSERT_TRUE(ringed->isChecked());
    // The checked ring's top, at the swatch's middle column.
    EXPECT_TRUE(pixelNear(at(image, ringed, QPoint(ringed->width() / 2, 1)), theme::text()));
    const auto* black = card->findChild<QAbstractButton*>(QStringLiteral("swatch_black"));
    EXPECT_TRUE(pixelNear(at(image, black, QPoint(black->width() / 2, 1)), QColor(27, 23, 21)));
}

TEST_F(lookCardScreenshots, MaterialWithoutANode) {
    const QImage image = grab("material_viewport");
    expectCurrentTabRed(image, 0);
}

TEST_F(lookCardScreenshots, MoreSettingsOnAnEye) {
    std::vector<LookCard::SurfaceEntry> surfaces = threeSurfaces();
    card->setSurfaces(surfaces);
    card->setExpanded(true);
    grab("more_settings", 860);
    // On the eye, scrolled down to the surfaces.
    auto* list = card->findChild<QComboBox*>(QStringLiteral("surfaceList"));
    list->setCurrentIndex(2); // choosing a surface edits nothing
    auto* scroll = card->findChild<QScrollArea*>(QStringLiteral("lookScroll"));
    scroll->verticalScrollBar()->setValue(card->findChild<QWidget*>(QStringLiteral("surfaceList"))
                                              ->mapTo(scroll->widget(), QPoint())
                                              .y());
    QApplication::processEvents();
    ASSERT_TRUE(card->findChild<QWidget*>(QStringLiteral("surface_irisRadius"))->isVisible());
    grab("more_settings_eye", 860);
}

TEST_F(lookCardScreenshots, LightingWithTwoLights) {
    LightingSetup setup = lightingPreset("studio");
    setup.lights.pop_back();
    card->setLighting(setup);
    card->setPage(1);
    const QImage image = grab("lighting");
    expectCurrentTabRed(image, 1);
}

TEST_F(lookCardScreenshots, Render) {
    card->setPage(2);
    const QImage image = grab("render");
    expectCurrentTabRed(image, 2);
}

TEST_F(lookCardScreenshots, CappedAt300Pixels) {
    card->setGroomColor(hairColorNode());
    const QImage image = grab("capped", 300);
    EXPECT_EQ(image.height(), 300);
    EXPECT_TRUE(card->findChild<QScrollArea*>(QStringLiteral("lookScroll"))
                    ->verticalScrollBar()
                    ->isVisible());
    expectCurrentTabRed(image, 0);
}

} // namespace
} // namespace velloran::app::looktest
