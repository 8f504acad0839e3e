// The window captured on the display: after the viewport's next whole frame (look-dev's image
// where the lines stand in for it), with the presets menu's cascade grabbed over it, and at a
// device pixel ratio of 1.5 in the screenshot states.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/CardBakeResult.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "cards/cardsPreview.h"
#include "longCommandFixtures.h"
#include "testing/TestFolder.h"
#include "windowFixtures.h"
#include "windowPresetFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

using windowtest::PresetFolders;
using windowtest::presetText;

// A shown window with the fixture groom drawn on the plain path.
void showGroom(MainWindow& window, QSize size, const std::string& path = {}) {
    // Look-dev is off, so the viewport's frames show the strands as lines. Tests that need
    // look-dev's image set up their window without this helper.
    window.views().viewport->renderer().setLookdev(false);
    window.setDocument(windowtest::fixtureGroom(path));
    window.resize(size);
    window.show();
    // A failed assertion here leaves only this helper; the calling test goes on with a window that
    // may not be on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
}

// Captures and waits for the picture; null when none came within 5 seconds.
QImage capture(MainWindow& window) {
    QImage picture;
    bool arrived = false;
    window.parts().picture.capture([&](const QImage& image) {
        picture = image;
        arrived = true;
    });
    // The capture waits for a frame drawn after the call, and a viewport at rest may draw none, so
    // one is requested.
    window.views().viewport->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived; }, 5000)) << "no frame arrived";
    return picture;
}

// The widget's size in device pixels, which is what a captured image is measured in: at a ratio of
// 1.5 a width of 700 becomes 1050.
QSize scaledSize(const QWidget& widget) {
    const qreal ratio = widget.devicePixelRatioF();
    return {qRound(widget.width() * ratio), qRound(widget.height() * ratio)};
}

// The menu is a window of its own, so its corner goes through screen coordinates to reach the
// overlay's, in which the snapshots' places are given.
QPoint inOverlay(const MainWindow& window, const QWidget& menu) {
    return window.views().overlay->mapFromGlobal(menu.mapToGlobal(QPoint(0, 0)));
}

void closeMenus(MainWindow& window) {
    window.menuActions().presetsMenu->close();
    // Lets the events of the closing be handled before the caller opens a menu again or its window
    // goes away.
    QTest::qWait(50);
}

TEST(MainWindowCaptureShownGl, TheScreenCaptureFollowsTheNextFrameAndRunsOnce) {
    MainWindow window;
    showGroom(window, QSize(560, 400));
    // Frames and pictures are logged in one list, so their order can be checked and not merely
    // that both occurred.
    std::vector<std::string> order;
    QObject::connect(window.views().viewport, &Viewport::frameDrawn, &window,
                     [&] { order.push_back("frame"); });
    std::vector<QImage> pictures;
    window.parts().picture.capture([&](const QImage& image) {
        order.push_back("picture");
        pictures.push_back(image);
    });
    // The capture must not call back from within the call: nothing has been drawn for it yet.
    EXPECT_TRUE(order.empty());
    window.views().viewport->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictures.empty(); }, 5000));
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "frame") << "the picture waits for a frame drawn after the call";
    const QImage& picture = pictures.front();
    ASSERT_EQ(picture.size(), scaledSize(*window.views().overlay));
    // The groom's strands: not every viewport pixel is the window background.
    const QRect area(window.views().viewport->mapTo(window.views().overlay, QPoint(0, 0)),
                     window.views().viewport->size());
    // Looks at every fourth pixel in both directions and adds 1 for each that differs from the
    // background. An area left blank gives 0.
    int drawn = 0;
    for (int y = area.top(); y < area.bottom(); y += 4)
        for (int x = area.left(); x < area.right(); x += 4)
            drawn += picture.pixelColor(x, y).rgb() != theme::background().rgb();
    EXPECT_GT(drawn, 0);
    picture.save(QDir(VELLORAN_WINDOW_SCREENSHOTS).filePath("capture-screen.png"));

    // Two frames before the one-shot's context is gone still start one timer.
    pictures.clear();
    window.parts().picture.capture([&](const QImage& image) { pictures.push_back(image); });
    // Both signals are sent with no event loop between them, so the capture's connection has to
    // ignore the second by itself.
    emit window.views().viewport->frameDrawn();
    emit window.views().viewport->frameDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictures.empty(); }, 5000));
    // Waits on after the first picture, so that a second timer, if one had been started, would
    // have time to deliver its picture and raise the count.
    QTest::qWait(800);
    EXPECT_EQ(pictures.size(), 1u);
}

// The mean colour of the RGBA bytes the cards keep (alpha from one half on).
QColor keptMean(const std::vector<uint8_t>& rgba) {
    double sum[3] = {0.0, 0.0, 0.0};
    int kept = 0;
    // Steps over whole pixels of four bytes; the condition leaves out an incomplete one at the
    // end, and an empty vector gives no turn at all.
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        // 128 is the first byte value above half of 255. Pixels below it are cut away when the
        // cards are drawn, so their colour must not enter the mean.
        if (rgba[i + 3] < 128)
            continue;
        for (size_t c = 0; c < 3; ++c)
            sum[c] += rgba[i + c];
        ++kept;
    }
    // Avoids dividing by zero: with nothing kept the colour is an invalid one, which the caller
    // can test with isValid().
    return kept == 0 ? QColor()
                     : QColor(qRound(sum[0] / kept), qRound(sum[1] / kept), qRound(sum[2] / kept));
}

// The mean colour of the pixels away from the background, and how many there are.
QColor meanAwayFrom(const QImage& image, QColor background, int& count) {
    double sum[3] = {0.0, 0.0, 0.0};
    count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts as background only if all three channels lie within 12 of it. Against
            // (30, 30, 30), (42, 30, 18) is skipped, but (43, 30, 30) is counted because its red
            // is 13 away.
            if (std::abs(pixel.red() - background.red()) <= 12 &&
                std::abs(pixel.green() - background.green()) <= 12 &&
                std::abs(pixel.blue() - background.blue()) <= 12)
                continue;
            sum[0] += pixel.red();
            sum[1] += pixel.green();
            sum[2] += pixel.blue();
            ++count;
        }
    return count == 0
               ? QColor()
               : QColor(qRound(sum[0] / count), qRound(sum[1] / count), qRound(sum[2] / count));
}

// On a CPU rasteriser the lines stand in for look-dev until its first image, and a picture taken
// of them showed the baked cards white among lines of hair. Here the thread is kept busy past the
// capture's delay while the lines are on show, as a loaded machine kept it: the capture still
// waits for look-dev's image, where the cards show their colour map's colour.
TEST(MainWindowCaptureShownGl, TheCaptureWaitsForLookdevsImageWhereTheLinesStandIn) {
    MainWindow window;
    windowtest::showCardsGroomAlone(window, "capture.groom");
    LightingSetup lighting = window.views().lookPanel->lighting();
    // Shadows and occlusion would darken the cards and pull their mean away from the colour map's,
    // with which it is compared at the end.
    for (Light& light : lighting.lights)
        light.shadows = false;
    lighting.ambientOcclusion = false;
    lighting.refineSamples = 2;
    window.views().lookPanel->setLighting(lighting);
    // Emitted by hand after setLighting, as if the user had changed the panel, so that whatever
    // listens to the panel takes up the new lighting.
    emit window.views().lookPanel->lightingChanged();
    ASSERT_TRUE(window.shown().lookdevOn);
    ASSERT_TRUE(window.showMode("cards"));
    ASSERT_TRUE(window.parts().cardBake.bakeTo({}, {}, 256, 1.0f))
        << window.lastMessage().toStdString();
    const CardBakeResult* bake = window.document()->cardBake();
    ASSERT_NE(bake, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    // The expected colour comes from the baked map itself as read back, so it follows the fixture
    // instead of being a fixed number.
    const QColor baked = keptMean(readCardMapBack(bake->prefix, "Color", width, height));
    ASSERT_TRUE(baked.isValid());

    QImage picture;
    QImage frame;
    bool lookdevShown = false;
    // Asked for before the window is shown, so the very first frames, in which the lines may stand
    // in, are there to be taken wrongly. The callback notes the viewport's frame and whether
    // look-dev drew it at the moment the picture arrives; later the answer could differ.
    window.parts().picture.capture([&](const QImage& image) {
        picture = image;
        frame = window.views().viewport->grabLastFrame();
        lookdevShown = window.views().viewport->renderer().lookdevDrew();
    });
    QObject receiver;
    bool busyOnce = false;
    QObject::connect(window.views().viewport, &Viewport::frameDrawn, &receiver, [&] {
        // exchange returns the old value, so only the first frame finds false and sleeps. The 800
        // ms block the event loop, and timers that fall due meanwhile fire as soon as it runs
        // again.
        if (!std::exchange(busyOnce, true))
            QThread::msleep(800);
    });
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.isNull(); }, 60000)) << "no picture came";
    picture.save(QDir(VELLORAN_WINDOW_SCREENSHOTS).filePath("capture-baked-cards.png"));
    EXPECT_TRUE(lookdevShown) << "the picture was taken of the lines standing in";
    int count = 0;
    // Measured on the viewport's own frame and not on the window's picture, where the panels'
    // colours would count as cards.
    const QColor cards = meanAwayFrom(frame, window.views().viewport->renderer().background, count);
    // A mean over a handful of stray pixels would prove nothing, so a fair part of the frame has
    // to differ from the background.
    EXPECT_GT(count, 1000);
    // Lighting and tone mapping shift the colour a little, so each channel may differ by 24 of
    // 255. White cards would miss by far more unless the map itself were nearly white.
    EXPECT_NEAR(cards.red(), baked.red(), 24);
    EXPECT_NEAR(cards.green(), baked.green(), 24);
    EXPECT_NEAR(cards.blue(), baked.blue(), 24);
}

TEST(MainWindowCaptureShownGl, TheMenuHookGrabsThePresetsCascadeAtItsMenus) {
    const PresetFolders folders;
    MainWindow window;
    showGroom(window, QSize(560, 400));
    // Two categories, one of them "Add-ons": the hook has to open that one's submenu and not
    // simply the first it meets.
    PresetFolders::write(folders.first, "bob", presetText(*window.document(), "Bob", "Add-ons"));
    PresetFolders::write(folders.first, "curls", presetText(*window.document(), "Curls", "Hair"));

    ASSERT_TRUE(window.parts().picture.showMenu("Presets"));
    // One snapshot for each open level: the presets menu, the Add-ons submenu and the menu of the
    // preset inside it. Each holds the grabbed image first and its place in the overlay second.
    ASSERT_EQ(window.parts().picture.menuSnapshots().size(), 3u);
    QMenu* addOns = nullptr;
    for (QAction* action : window.menuActions().presetsMenu->actions())
        if (action->text() == "Add-ons")
            addOns = QMenu::menuInAction(action);
    ASSERT_NE(addOns, nullptr);
    QMenu* bob = QMenu::menuInAction(addOns->actions().first());
    ASSERT_NE(bob, nullptr);
    const QMenu* menus[] = {window.menuActions().presetsMenu, addOns, bob};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(menus[level]->isVisible());
        EXPECT_EQ(window.parts().picture.menuSnapshots()[level].second,
                  inOverlay(window, *menus[level]));
        // Compared without the pixel ratio, so the check holds on a scaled display, where the
        // image has more pixels than the menu has units.
        EXPECT_EQ(
            window.parts().picture.menuSnapshots()[level].first.deviceIndependentSize().toSize(),
            menus[level]->size());
    }
    EXPECT_NE(bob->activeAction(), nullptr) << "an entry of the third level is highlighted";
    const QImage picture = capture(window);
    ASSERT_FALSE(picture.isNull());
    picture.save(QDir(VELLORAN_WINDOW_SCREENSHOTS).filePath("capture-presets-menu.png"));
    closeMenus(window);

    // Without an Add-ons category the presets menu alone is grabbed.
    QFile::remove(QDir(folders.first.path()).filePath("bob.json"));
    // The presets are looked up again on each showing. "bob" was the only preset in Add-ons, so
    // the category disappears with its file and one level remains. The word is accepted in small
    // letters as well as with a capital.
    ASSERT_TRUE(window.parts().picture.showMenu("presets"));
    ASSERT_EQ(window.parts().picture.menuSnapshots().size(), 1u);
    EXPECT_EQ(window.parts().picture.menuSnapshots().front().second,
              inOverlay(window, *window.menuActions().presetsMenu));
    closeMenus(window);
}

// A window manager may place the window while the menu opens, after the menu's place on the
// screen was chosen: the grabbed cascade still sits above the Presets button, each level where
// it opened beside the one before.
TEST(MainWindowCaptureShownGl,
     TheMenuHookPlacesTheCascadeAboveTheButtonWhenTheWindowMovesMeanwhile) {
    const PresetFolders folders;
    MainWindow window;
    showGroom(window, QSize(560, 400));
    PresetFolders::write(folders.first, "bob", presetText(*window.document(), "Bob", "Add-ons"));
    QMenu* presetsMenu = window.menuActions().presetsMenu;
    const QPoint moved = window.pos() + QPoint(120, 80);
    // aboutToShow comes before the menu is on the screen, so the move falls between choosing the
    // menu's place and showing it. The wait holds the menu back until the window reports its new
    // position.
    QObject::connect(presetsMenu, &QMenu::aboutToShow, &window, [&] {
        window.move(moved);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == moved; }, 2000));
    });

    ASSERT_TRUE(window.parts().picture.showMenu("presets"));
    // Had the window stayed where it was, the checks below would pass without showing anything
    // about a move.
    ASSERT_EQ(window.pos(), moved) << "the window moved while the menu opened";
    const WindowPicture::MenuSnapshots& snapshots = window.parts().picture.menuSnapshots();
    ASSERT_EQ(snapshots.size(), 3u);
    const QRect button = window.views().overlay->presetsButtonRect();
    // The menu's lower edge sits 6 above the button. With a button top of 360 and a menu 200 high,
    // the top is 360 - 200 - 6 = 154.
    EXPECT_EQ(snapshots[0].second,
              QPoint(button.left(), button.top() - presetsMenu->sizeHint().height() - 6));
    QMenu* addOns = nullptr;
    for (QAction* action : presetsMenu->actions())
        if (action->text() == "Add-ons")
            addOns = QMenu::menuInAction(action);
    ASSERT_NE(addOns, nullptr);
    const QMenu* menus[] = {presetsMenu, addOns, QMenu::menuInAction(addOns->actions().first())};
    for (int level = 1; level < 3; ++level) {
        SCOPED_TRACE(level);
        // Only the offsets from the first level are compared. The menus themselves stayed at the
        // old place on the screen, and that common shift drops out of the difference.
        EXPECT_EQ(snapshots[level].second - snapshots[0].second,
                  menus[level]->mapToGlobal(QPoint(0, 0)) - presetsMenu->mapToGlobal(QPoint(0, 0)));
    }
    closeMenus(window);
}

TEST(MainWindowCaptureShownGl, ThePresetsMenuOpensJustAboveItsButton) {
    MainWindow window;
    showGroom(window, QSize(560, 400));
    // Sends the signal that asks for the menu, without moving the mouse; the menu may open on a
    // later turn of the event loop, hence the wait.
    emit window.views().overlay->presetsRequested();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.menuActions().presetsMenu->isVisible(); }, 2000));
    const QRect button = window.views().overlay->presetsButtonRect();
    const QRect menu(inOverlay(window, *window.menuActions().presetsMenu),
                     window.menuActions().presetsMenu->size());
    EXPECT_EQ(menu.left(), button.left());
    // Reckoned with the height the menu asks for, which is known before it is shown and so is what
    // its position can be based on.
    EXPECT_EQ(menu.top() + window.menuActions().presetsMenu->sizeHint().height(), button.top() - 6);
    closeMenus(window);
}

// Run as its own test entry with QT_SCALE_FACTOR=1.5 on a large display (see CMakeLists.txt).
TEST(MainWindowScreenshotsFromEnvironment, EachScreenshotStateIsCapturedAtTheScale) {
    // Qt reads the factor when the application starts, so it can't be set in here. Started without
    // it, the test stops instead of saving pictures at the wrong scale.
    ASSERT_EQ(qEnvironmentVariable("QT_SCALE_FACTOR"), "1.5");
    const PresetFolders folders;
    // Declared before the window, so the folder with the groom's file outlives the window that has
    // the file open.
    const QTemporaryDir files;
    MainWindow window;
    showGroom(window, QSize(1000, 700), QDir(files.path()).filePath("strokes.groom").toStdString());
    ASSERT_DOUBLE_EQ(window.views().overlay->devicePixelRatioF(), 1.5);
    PresetFolders::write(folders.first, "bob", presetText(*window.document(), "Bob", "Add-ons"));

    // The states run in this order in one window, each starting from what the one before left
    // behind. The menu comes last because it stays open until the end.
    const struct {
        const char* name;
        std::function<bool()> state;
    } states[] = {
        {"hover-all", [&] { return window.parts().states.showHover("all"); }},
        {"panel-brush", [&] { return window.parts().states.showSidePanel("brush"); }},
        {"mode-cards", [&] { return window.showMode("cards"); }},
        {"mode-export", [&] { return window.showMode("export"); }},
        {"prompt-reload",
         [&] {
             // The state before this one left the window in export mode, so the prompt's picture
             // goes back to the groom first.
             window.showMode("groom");
             return window.parts().states.showPrompt("reload");
         }},
        {"menu-presets", [&] { return window.parts().picture.showMenu("presets"); }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_TRUE(state.state());
        const QImage picture = capture(window);
        ASSERT_FALSE(picture.isNull());
        const QString path = QDir(VELLORAN_WINDOW_SCREENSHOTS)
                                 .filePath(QString("capture-1.5-%1.png").arg(state.name));
        ASSERT_TRUE(picture.save(path));
        // The size is read from the saved file, so it proves that the pixels written are the
        // scaled ones: an overlay 1000 wide must give 1500.
        EXPECT_EQ(QImageReader(path).size(), QSize(qRound(window.views().overlay->width() * 1.5),
                                                   qRound(window.views().overlay->height() * 1.5)));
    }
    closeMenus(window);
}

} // namespace
} // namespace velloran::app
