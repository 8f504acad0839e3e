// Offscreen frames of the window's scene and the projection of world points to pixels.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/CardBakeResult.h"
#include "app/document/GroomDocument.h"
#include "app/document/builtInPresetFolder.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/LookPanel.h"
#include "app/render/isSoftwareRasteriser.h"
#include "app/ui/RoundButton.h"
#include "app/ui/tests/ScopedEnvironment.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"
#include "cards/cardsPreview.h"
#include "longCommandFixtures.h"
#include "mesh/ScalpMesh.h"
#include "propObjFixtures.h"
#include "session/GroomSession.h"
#include "testing/TestFolder.h"
#include "windowFixtures.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velloran::app {
namespace {

bool farFrom(const QColor& pixel, const QColor& colour) {
    return std::abs(pixel.red() - colour.red()) > 12 ||
           std::abs(pixel.green() - colour.green()) > 12 ||
           std::abs(pixel.blue() - colour.blue()) > 12;
}

int pixelsAwayFrom(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += farFrom(image.pixelColor(x, y), colour) ? 1 : 0;
    return count;
}

Vec3f centreOf(const ScalpMesh& mesh) {
    Vec3f sum{0, 0, 0};
    for (const Vec3f& point : mesh.points())
        sum = sum + point;
    return sum * (1.0f / float(mesh.points().size()));
}

// Fails the test on any Qt warning while it lives.
struct NoQtWarnings {
    static void fail(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            ADD_FAILURE() << "Qt: " << text.toStdString();
    }
    QtMessageHandler previous = qInstallMessageHandler(fail);
    ~NoQtWarnings() { qInstallMessageHandler(previous); }
};

// The kept offscreen view's frames until its renderer asks for no other; the last one read back.
QImage settledFrame(MainWindow& window) {
    const GroomRenderer& renderer = *window.offscreen()->renderer;
    for (int frame = 0; frame < 400; ++frame) {
        OffscreenResult drawn = window.parts().offscreen.renderFrame(true);
        if (drawn.image.isNull())
            return {};
        if (!renderer.needsAnotherFrame() && !renderer.stagedUploadDue())
            return drawn.image;
    }
    ADD_FAILURE() << "the view still refines after 400 frames";
    return {};
}

// How many pixels lie away from a colour, and their mean colour.
struct PixelsAway {
    int count = 0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

PixelsAway pixelsAwayMean(const QImage& image, const QColor& colour) {
    PixelsAway away;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!farFrom(pixel, colour))
                continue;
            ++away.count;
            away.red += pixel.red();
            away.green += pixel.green();
            away.blue += pixel.blue();
        }
    if (away.count > 0) {
        away.red /= away.count;
        away.green /= away.count;
        away.blue /= away.count;
    }
    return away;
}

// Two samples a pixel and no shadow maps: a CPU rasteriser took seconds a frame for them.
void quickLook(MainWindow& window) {
    LightingSetup lighting = window.views().lookPanel->lighting();
    for (Light& light : lighting.lights)
        light.shadows = false;
    lighting.ambientOcclusion = false;
    lighting.refineSamples = 2;
    window.views().lookPanel->setLighting(lighting);
    emit window.views().lookPanel->lightingChanged();
}

TEST(MainWindowOffscreenGl, TheFixtureGroomCoversItsScalpCentreAndOneFrameTimesItself) {
    MainWindow window;
    // The line path: look-dev frames are the look-dev suites' to picture.
    window.parts().viewSettings.setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    double average = -1.0;
    double first = -1.0;
    double gpu = -1.0;
    QString backend;
    int drawCalls = -1;
    const QImage image = window.parts().offscreen.render(QSize(640, 480), 1, &average, &backend,
                                                         &drawCalls, &first, &gpu);
    ASSERT_FALSE(image.isNull()) << "no QRhi drew";
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(average, first);
    EXPECT_GT(first, 0.0);
    EXPECT_EQ(gpu, 0.0);
    EXPECT_EQ(backend, "OpenGL");
    EXPECT_GE(drawCalls, 0);
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(image.save(folder.filePath("offscreen-fixture.png")));

    QPointF pixel;
    ASSERT_TRUE(window.projectToScreen(centreOf(*window.document()->session().scalp()),
                                       QSize(640, 480), pixel));
    EXPECT_TRUE(
        farFrom(image.pixelColor(pixel.toPoint()), window.views().viewport->renderer().background))
        << pixel.x() << ", " << pixel.y();

    window.parts().offscreen.render(QSize(64, 48), 2, nullptr, nullptr, nullptr, nullptr, &gpu);
    EXPECT_EQ(gpu, 0.0) << "only frames from the third on count";
}

TEST(MainWindowOffscreenGl, WithoutAGroomTheImageHoldsTheBackgroundAndTheProps) {
    MainWindow window;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QImage empty = window.parts().offscreen.render(QSize(160, 120), 1, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr);
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(pixelsAwayFrom(empty, window.views().viewport->renderer().background), 0);

    ASSERT_TRUE(windowtest::addSphereProp(window, folder.path(), "ball"));
    const QImage shown = window.parts().offscreen.render(QSize(160, 120), 1, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(farFrom(shown.pixelColor(80, 60), window.views().viewport->renderer().background));
}

TEST(MainWindowOffscreenGl, TheCardViewDrawsNoStrands) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    window.views().displayPage->scalpCheck()->setChecked(false);
    window.views().displayPage->guidesCheck()->setChecked(false);
    const QColor background = window.views().viewport->renderer().background;
    const QImage hair = window.parts().offscreen.render(QSize(160, 120), 1, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr);
    ASSERT_FALSE(hair.isNull());
    EXPECT_GT(pixelsAwayFrom(hair, background), 0);
    // The switch as the Display page offers it on a groom with a Cards node.
    window.views().displayPage->cardsViewCheck()->setEnabled(true);
    window.views().displayPage->cardsViewCheck()->click();
    ASSERT_TRUE(window.shown().display.cardView);
    const QImage cards = window.parts().offscreen.render(QSize(160, 120), 1, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr);
    ASSERT_FALSE(cards.isNull());
    EXPECT_EQ(pixelsAwayFrom(cards, background), 0);
}

// Bakes the shown groom's cards at 64 px and overwrites their preview with one opaque red.
::testing::AssertionResult bakeRedPreview(MainWindow& window) {
    if (!window.parts().cardBake.bakeTo({}, {}, 64, 1.0f))
        return ::testing::AssertionFailure() << window.lastMessage().toStdString();
    const CardBakeResult* bake = window.document()->cardBake();
    if (!bake || !window.shown().cards.surface)
        return ::testing::AssertionFailure() << "no bake shown";
    QImage red(64, 64, QImage::Format_RGBA8888);
    red.fill(QColor(230, 10, 10));
    if (!red.save(QString::fromStdString(bake->preview)))
        return ::testing::AssertionFailure() << "the preview was not overwritten";
    return ::testing::AssertionSuccess();
}

// The groom framed whole and rendered offscreen at 160 x 120, saved among the screenshots as
// `name`; null when nothing was rendered.
QImage framedShot(MainWindow& window, const char* name) {
    window.frameAll();
    const QImage image = window.parts().offscreen.render(QSize(160, 120), 1, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr);
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    EXPECT_TRUE(!image.isNull() && folder.mkpath(QStringLiteral(".")) &&
                image.save(folder.filePath(QString::fromLatin1(name))));
    return image;
}

// The baked cards show their bake's colour: the preview is overwritten with one red, opaque
// everywhere, so that every card pixel must come out red, whatever the light.
TEST(MainWindowOffscreenGl, BakedCardsDrawInTheirTexturesColour) {
    MainWindow window;
    windowtest::showCardsGroomAlone(window, "hero.groom");
    ASSERT_TRUE(bakeRedPreview(window));
    const QImage image = framedShot(window, "offscreen-baked-cards.png");
    ASSERT_FALSE(image.isNull());
    const QColor background = window.views().viewport->renderer().background;
    int cardPixels = 0;
    int notRed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!farFrom(pixel, background))
                continue;
            ++cardPixels;
            notRed += pixel.red() > 2 * std::max(pixel.green(), pixel.blue()) ? 0 : 1;
        }
    EXPECT_GT(cardPixels, 200);
    EXPECT_EQ(notRed, 0) << "of " << cardPixels << " card pixels";
}

// Drawn as lines (look-dev off, or standing in for it), which texture nothing, the baked cards
// take their colour map's colour: with the preview one red, the cards are red, never the white
// of their material's base colour.
TEST(MainWindowOffscreenGl, BakedCardsDrawnAsLinesTakeTheirColourMapsColour) {
    MainWindow window;
    window.parts().viewSettings.setLookdev(false);
    windowtest::showCardsGroomAlone(window, "lines.groom");
    ASSERT_TRUE(bakeRedPreview(window));
    const QImage image = framedShot(window, "offscreen-baked-cards-lines.png");
    ASSERT_FALSE(image.isNull());
    // The lines draw the strands too, in their own browns: only grey and red pixels tell.
    const QColor background = window.views().viewport->renderer().background;
    int red = 0;
    int grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!farFrom(pixel, background))
                continue;
            const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
            const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
            red += pixel.red() > 2 * std::max(pixel.green(), pixel.blue()) ? 1 : 0;
            grey += high > 60 && high - low < 16 ? 1 : 0;
        }
    EXPECT_GT(red, 200);
    EXPECT_EQ(grey, 0) << "cards drawn in their white base colour";
}

// A bake shows the cards through look-dev with no hair; back in Groom mode look-dev draws the
// same hair as before it, though the groom's strands were not evaluated anew.
TEST(MainWindowOffscreenGl, AfterACardBakeLookdevDrawsTheHairAgainInGroomMode) {
    MainWindow window;
    windowtest::showCardsGroomAlone(window, "bald.groom");
    window.frameAll();
    quickLook(window);
    ASSERT_TRUE(window.shown().lookdevOn);
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(160, 120)));
    const QColor background = window.offscreen()->renderer->background;
    const QImage before = settledFrame(window);
    ASSERT_TRUE(window.offscreen()->renderer->lookdevDrew());
    const PixelsAway hair = pixelsAwayMean(before, background);
    ASSERT_GT(hair.count, 500);

    ASSERT_TRUE(window.showMode("cards"));
    ASSERT_TRUE(window.parts().cardBake.bakeTo({}, {}, 64, 1.0f))
        << window.lastMessage().toStdString();
    ASSERT_NE(window.shown().cards.surface, nullptr);
    const QImage cards = settledFrame(window);
    ASSERT_TRUE(window.offscreen()->renderer->lookdevDrew());
    ASSERT_TRUE(window.showMode("groom"));
    const QImage after = settledFrame(window);
    ASSERT_TRUE(window.offscreen()->renderer->lookdevDrew());

    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(before.save(folder.filePath("offscreen-hair-before-bake.png")));
    EXPECT_TRUE(cards.save(folder.filePath("offscreen-hair-baked-cards.png")));
    EXPECT_TRUE(after.save(folder.filePath("offscreen-hair-after-bake.png")));
    const PixelsAway again = pixelsAwayMean(after, background);
    EXPECT_NEAR(again.count, hair.count, hair.count / 20);
    EXPECT_NEAR(again.red, hair.red, 6.0);
    EXPECT_NEAR(again.green, hair.green, 6.0);
    EXPECT_NEAR(again.blue, hair.blue, 6.0);
}

// The mean colour of the RGBA bytes over the texels the cards keep (alpha from one half on).
PixelsAway coveredMean(const std::vector<uint8_t>& rgba) {
    PixelsAway kept;
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        if (rgba[i + 3] < 128)
            continue;
        ++kept.count;
        kept.red += rgba[i];
        kept.green += rgba[i + 1];
        kept.blue += rgba[i + 2];
    }
    if (kept.count > 0) {
        kept.red /= kept.count;
        kept.green /= kept.count;
        kept.blue /= kept.count;
    }
    return kept;
}

// The baked cards draw in their colour map's colour, decoded from sRGB and lit as the hair is;
// with Maps off in their strands' colour, never flat white.
TEST(MainWindowOffscreenGl, BakedCardsDrawInTheirColourMapsColourAndWithoutMapsInTheStrands) {
    MainWindow window;
    windowtest::showCardsGroomAlone(window, "brown.groom");
    window.frameAll();
    quickLook(window);
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(160, 120)));
    const QColor background = window.offscreen()->renderer->background;
    ASSERT_TRUE(window.showMode("cards"));
    ASSERT_TRUE(window.parts().cardBake.bakeTo({}, {}, 256, 1.0f))
        << window.lastMessage().toStdString();
    const CardBakeResult* bake = window.document()->cardBake();
    ASSERT_NE(bake, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    const PixelsAway baked = coveredMean(readCardMapBack(bake->prefix, "Color", width, height));
    ASSERT_GT(baked.count, 0);
    const QImage mapped = settledFrame(window);
    const PixelsAway cards = pixelsAwayMean(mapped, background);

    auto* maps = window.views().overlay->cardsPanel()->findChild<RoundButton*>("cardsMaps");
    ASSERT_NE(maps, nullptr);
    QTest::mouseClick(maps, Qt::LeftButton);
    ASSERT_FALSE(window.views().overlay->cardsPanel()->showsMaps());
    const QImage plain = settledFrame(window);
    const PixelsAway flat = pixelsAwayMean(plain, background);
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(mapped.save(folder.filePath("offscreen-cards-maps.png")));
    EXPECT_TRUE(plain.save(folder.filePath("offscreen-cards-flat.png")));
    // Lit, the mean keeps near the texels' own: undecoded texels drew the cards pale grey, the
    // theme's card colour through look-dev's tone curve white.
    const struct {
        const char* name;
        const PixelsAway& drawn;
        double within;
    } pictures[] = {{"with maps", cards, 24.0}, {"without maps", flat, 40.0}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        EXPECT_GT(picture.drawn.count, 1000);
        EXPECT_NEAR(picture.drawn.red, baked.red, picture.within);
        EXPECT_NEAR(picture.drawn.green, baked.green, picture.within);
        EXPECT_NEAR(picture.drawn.blue, baked.blue, picture.within);
    }
}

// The built-in Feather Coat seen in the lines view and then in look-dev: look-dev draws fine
// barbs, covering about the pixels the lines cover, not ribbons a scene unit wide, and in the
// feathers' brown and buff, not near white.
TEST(MainWindowOffscreenGl, LookdevDrawsTheFeatherCoatAsTheLinesShowIt) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    window.views().displayPage->scalpCheck()->setChecked(false);
    window.views().displayPage->guidesCheck()->setChecked(false);
    ASSERT_TRUE(window.parts().presets.applyPreset(QString::fromStdString(builtInPresetFolder()) +
                                                   "/feather_coat.json"))
        << window.lastMessage().toStdString();
    window.frameAll();
    quickLook(window);
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(240, 180)));
    GroomRenderer& renderer = *window.offscreen()->renderer;
    const QColor background = renderer.background;
    const QImage lookdev = settledFrame(window);
    ASSERT_TRUE(renderer.lookdevDrew());
    renderer.setLookdev(false);
    const QImage lines = settledFrame(window);
    ASSERT_FALSE(renderer.lookdevDrew());
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(lines.save(folder.filePath("offscreen-feather-coat-lines.png")));
    EXPECT_TRUE(lookdev.save(folder.filePath("offscreen-feather-coat-lookdev.png")));

    const PixelsAway drawn = pixelsAwayMean(lines, background);
    const PixelsAway shaded = pixelsAwayMean(lookdev, background);
    ASSERT_GT(drawn.count, 2000);
    // Ribbons a unit wide covered the square whole, three times the lines' pixels.
    EXPECT_GT(shaded.count, drawn.count * 2 / 3);
    EXPECT_LT(shaded.count, drawn.count * 3 / 2);
    // The two views light differently: the lines by one fixed light, darker at the roots, look-dev
    // by its studio lights through a tone curve, so brightness may differ by half. The hue must
    // not: with a fringe 60 % white, and the vanes shaded as hair, look-dev showed blue only 9 %
    // under red where the lines show 46 %, and green 6 % under red where they show 23 %.
    const double brightness =
        (shaded.red + shaded.green + shaded.blue) / (drawn.red + drawn.green + drawn.blue);
    EXPECT_GT(brightness, 0.7);
    EXPECT_LT(brightness, 1.6);
    const struct {
        const char* name;
        double lines;
        double lookdev;
    } warmth[] = {
        {"blue under red", 1.0 - drawn.blue / drawn.red, 1.0 - shaded.blue / shaded.red},
        {"green under red", 1.0 - drawn.green / drawn.red, 1.0 - shaded.green / shaded.red}};
    for (const auto& share : warmth) {
        SCOPED_TRACE(share.name);
        EXPECT_GT(share.lookdev, 0.5 * share.lines);
        EXPECT_LT(share.lookdev, 1.5 * share.lines);
    }
}

// Scripted runs draw only offscreen: there the device tells the window its rasteriser, so that
// a CPU one leaves the GPU preview off (its kernels compiled beside the measured frames) and
// caps the look-dev samples, as the window's own device does on screen.
TEST(MainWindowOffscreenGl, TheOffscreenDeviceTellsTheWindowItsRasteriser) {
    const ScopedEnvironment unset("VELLORAN_APP_GPU_PREVIEW", nullptr);
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_TRUE(window.gpuPreview().enabled());
    const int32_t chosenSamples = window.views().lookPanel->lighting().refineSamples;
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(64, 48)));
    const bool software = isSoftwareRasteriser(*window.offscreen()->target->rhi());
    EXPECT_EQ(window.gpuPreview().enabled(), !software);
    EXPECT_EQ(window.views().displayPage->gpuPreviewCheck()->isChecked(), !software);
    EXPECT_EQ(window.views().lookPanel->lighting().refineSamples < chosenSamples, software);

    // A preview asked for on the command line stays on.
    MainWindow chosen;
    chosen.parts().viewSettings.setGpuPreview(true);
    ASSERT_TRUE(chosen.parts().offscreen.prepare(QSize(64, 48)));
    EXPECT_TRUE(chosen.gpuPreview().enabled());
}

TEST(MainWindowOffscreenGl, TheKeptViewStaysAtItsSizeAndIsReplacedAtAnother) {
    NoQtWarnings warnings;
    MainWindow window;
    window.parts().viewSettings.setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(96, 64)));
    const OffscreenView* kept = window.offscreen();
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(96, 64)));
    EXPECT_EQ(window.offscreen(), kept);
    const OffscreenResult frame = window.parts().offscreen.renderFrame(true);
    EXPECT_EQ(frame.frames, 1);
    EXPECT_EQ(frame.image.size(), QSize(96, 64));
    EXPECT_TRUE(window.parts().offscreen.renderFrame(false).image.isNull());
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(80, 80)));
    EXPECT_EQ(window.offscreen()->target->size(), QSize(80, 80));
    EXPECT_EQ(window.parts().offscreen.renderFrame(true).image.size(), QSize(80, 80));
}

TEST(MainWindowOffscreenGl, TheCameraTargetProjectsToTheCentreAndTheBrushKeepsTheSize) {
    MainWindow window;
    OrbitCamera& camera = window.views().viewport->camera();
    camera.target = {0.5f, 0.2f, -0.3f};
    QPointF pixel;
    ASSERT_TRUE(window.projectToScreen(camera.target, QSize(800, 600), pixel));
    EXPECT_EQ(pixel, QPointF(400.0, 300.0));
    EXPECT_EQ(window.brushSession().viewWidth, 800);
    EXPECT_EQ(window.brushSession().viewHeight, 600);

    const Vec3f behind = camera.eye() + (camera.eye() - camera.target);
    const QPointF untouched(-7.0, -9.0);
    pixel = untouched;
    EXPECT_FALSE(window.projectToScreen(behind, QSize(800, 600), pixel));
    EXPECT_EQ(pixel, untouched);
}

} // namespace
} // namespace velloran::app
