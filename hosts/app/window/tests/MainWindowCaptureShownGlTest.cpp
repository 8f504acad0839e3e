// The window captured on the display: after the viewport's next frame, with the presets menu's
// cascade grabbed over it, and at a device pixel ratio of 1.5 in the screenshot states.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"
#include "windowPresetFixtures.h"

#include <QAction>
#include <QDir>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::app {
namespace {

using windowtest::PresetFolders;
using windowtest::presetText;

// A shown window with the fixture groom drawn on the plain path.
void showGroom(MainWindow& window, QSize size, const std::string& path = {}) {
    // Set before the groom and before show(), so that no frame is drawn with lookdev on.
    window.views().viewport->renderer().setLookdev(false);
    window.setDocument(windowtest::fixtureGroom(path));
    window.resize(size);
    window.show();
    // A fatal assertion returns from this helper only; the calling test goes on and fails at its
    // own checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The wait runs the event loop, so paint events caused by showing the window are handled
    // before a test starts to count frames.
    QTest::qWait(100);
}

// Captures and waits for the picture; null when none came within 5 seconds.
QImage capture(MainWindow& window) {
    QImage picture;
    bool arrived = false;
    // The call returns before there is a picture: the callback delivers it later, from the event
    // loop.
    window.captureWindow([&](const QImage& image) {
        picture = image;
        arrived = true;
    });
    // The capture waits for a new frame, and an idle window may not draw one by itself, so a
    // repaint is requested after the capture is registered.
    window.views().viewport->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived; }, 5000)) << "no frame arrived";
    return picture;
}

QSize scaledSize(const QWidget& widget) {
    // Pictures are measured in device pixels and widgets in independent ones: at a ratio of 1.5, a
    // widget of 560 x 400 gives 840 x 600.
    const qreal ratio = widget.devicePixelRatioF();
    return {qRound(widget.width() * ratio), qRound(widget.height() * ratio)};
}

QPoint inOverlay(const MainWindow& window, const QWidget& menu) {
    // The menu is a window of its own and not a child of the overlay, so the two share only global
    // coordinates.
    return window.views().overlay->mapFromGlobal(menu.mapToGlobal(QPoint(0, 0)));
}

void closeMenus(MainWindow& window) {
    window.menuActions().presetsMenu->close();
    QTest::qWait(50);
}

TEST(MainWindowCaptureShownGl, TheScreenCaptureFollowsTheNextFrameAndRunsOnce) {
    MainWindow window;
    showGroom(window, QSize(560, 400));
    std::vector<std::string> order;
    // Connected before the capture is requested: Qt calls slots in the order of their connection,
    // so "frame" is noted before anything the capture does on the same signal.
    QObject::connect(window.views().viewport, &Viewport::frameDrawn, &window,
                     [&] { order.push_back("frame"); });
    std::vector<QImage> pictures;
    window.captureWindow([&](const QImage& image) {
        order.push_back("picture");
        pictures.push_back(image);
    });
    // The picture must not be taken inside the call, when the last frame could be out of date.
    EXPECT_TRUE(order.empty());
    window.views().viewport->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictures.empty(); }, 5000));
    // More than one frame may come before the picture, so only the first entry and a minimum
    // length are checked.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "frame") << "the picture waits for a frame drawn after the call";
    const QImage& picture = pictures.front();
    ASSERT_EQ(picture.size(), scaledSize(*window.views().overlay));
    // The groom's strands: not every viewport pixel is the window background.
    const QRect area(window.views().viewport->mapTo(window.views().overlay, QPoint(0, 0)),
                     window.views().viewport->size());
    // Every fourth pixel in both directions is compared, about 140 x 100 samples for an area of
    // 560 x 400. One that differs is enough.
    int drawn = 0;
    for (int y = area.top(); y < area.bottom(); y += 4)
        for (int x = area.left(); x < area.right(); x += 4)
            drawn += picture.pixelColor(x, y).rgb() != theme::background().rgb();
    EXPECT_GT(drawn, 0);
    picture.save(QDir(VELLORAN_WINDOW_SCREENSHOTS).filePath("capture-screen.png"));

    // Two frames before the one-shot's context is gone still start one timer.
    pictures.clear();
    window.captureWindow([&](const QImage& image) { pictures.push_back(image); });
    // The signal is sent by hand twice in a row, before the event loop can run. The 800 ms wait
    // below gives a wrongly started second timer time to deliver its picture.
    emit window.views().viewport->frameDrawn();
    emit window.views().viewport->frameDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictures.empty(); }, 5000));
    QTest::qWait(800);
    EXPECT_EQ(pictures.size(), 1u);
}

TEST(MainWindowCaptureShownGl, TheMenuHookGrabsThePresetsCascadeAtItsMenus) {
    const PresetFolders folders;
    MainWindow window;
    showGroom(window, QSize(560, 400));
    // The presets are written while the window is already open, so the menu has to read the folder
    // when it is shown.
    PresetFolders::write(folders.first, "bob", presetText(*window.document(), "Bob", "Add-ons"));
    PresetFolders::write(folders.first, "curls", presetText(*window.document(), "Curls", "Hair"));

    ASSERT_TRUE(window.showMenu("Presets"));
    // One snapshot for each open level: the presets menu, the Add-ons category and the entry "Bob"
    // in it.
    ASSERT_EQ(window.menuSnapshots().size(), 3u);
    QMenu* addOns = nullptr;
    for (QAction* action : window.menuActions().presetsMenu->actions())
        if (action->text() == "Add-ons")
            addOns = QMenu::menuInAction(action);
    ASSERT_NE(addOns, nullptr);
    // Bob is the preset written into this category, so its submenu hangs on the first entry.
    QMenu* bob = QMenu::menuInAction(addOns->actions().first());
    ASSERT_NE(bob, nullptr);
    const QMenu* menus[] = {window.menuActions().presetsMenu, addOns, bob};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(menus[level]->isVisible());
        EXPECT_EQ(window.menuSnapshots()[level].second, inOverlay(window, *menus[level]));
        // The snapshot is stored in device pixels and divided by its ratio before comparing: 300 x
        // 150 pixels at 1.5 are a menu of 200 x 100.
        EXPECT_EQ(window.menuSnapshots()[level].first.deviceIndependentSize().toSize(),
                  menus[level]->size());
    }
    EXPECT_NE(bob->activeAction(), nullptr) << "an entry of the third level is highlighted";
    const QImage picture = capture(window);
    ASSERT_FALSE(picture.isNull());
    picture.save(QDir(VELLORAN_WINDOW_SCREENSHOTS).filePath("capture-presets-menu.png"));
    closeMenus(window);

    // Without an Add-ons category the presets menu alone is grabbed.
    QFile::remove(QDir(folders.first.path()).filePath("bob.json"));
    ASSERT_TRUE(window.showMenu("presets"));
    ASSERT_EQ(window.menuSnapshots().size(), 1u);
    EXPECT_EQ(window.menuSnapshots().front().second,
              inOverlay(window, *window.menuActions().presetsMenu));
    closeMenus(window);
}

TEST(MainWindowCaptureShownGl, ThePresetsMenuOpensJustAboveItsButton) {
    MainWindow window;
    showGroom(window, QSize(560, 400));
    // Sends the overlay's request signal directly, without a mouse click on the button.
    emit window.views().overlay->presetsRequested();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.menuActions().presetsMenu->isVisible(); }, 2000));
    const QRect button = window.views().overlay->presetsButtonRect();
    const QRect menu(inOverlay(window, *window.menuActions().presetsMenu),
                     window.menuActions().presetsMenu->size());
    EXPECT_EQ(menu.left(), button.left());
    // The menu's lower edge lies 6 above the button: with the button's top at 360 and a height of
    // 200, the menu starts at 360 - 6 - 200 = 154.
    EXPECT_EQ(menu.top() + window.menuActions().presetsMenu->sizeHint().height(), button.top() - 6);
    closeMenus(window);
}

// Run as its own test entry with QT_SCALE_FACTOR=1.5 on a large display (see CMakeLists.txt).
TEST(MainWindowScreenshotsFromEnvironment, EachScreenshotStateIsCapturedAtTheScale) {
    // Qt reads this variable when the application starts, so it has to be set from outside;
    // setting it here would come too late.
    ASSERT_EQ(qEnvironmentVariable("QT_SCALE_FACTOR"), "1.5");
    const PresetFolders folders;
    const QTemporaryDir files;
    MainWindow window;
    // The groom gets a file path because the reload prompt is refused for a groom without one.
    showGroom(window, QSize(1000, 700), QDir(files.path()).filePath("strokes.groom").toStdString());
    ASSERT_DOUBLE_EQ(window.views().overlay->devicePixelRatioF(), 1.5);
    PresetFolders::write(folders.first, "bob", presetText(*window.document(), "Bob", "Add-ons"));

    // The states build on one another in a single window. The presets menu comes last, as it stays
    // open until it is closed after the loop.
    const struct {
        const char* name;
        std::function<bool()> state;
    } states[] = {
        {"hover-all", [&] { return window.showHover("all"); }},
        {"panel-brush", [&] { return window.showSidePanel("brush"); }},
        {"mode-cards", [&] { return window.showMode("cards"); }},
        {"mode-export", [&] { return window.showMode("export"); }},
        {"prompt-reload",
         [&] {
             // The row before left the window in Export, so the prompt's picture first goes back
             // to Groom.
             window.showMode("groom");
             return window.showPrompt("reload");
         }},
        {"menu-presets", [&] { return window.showMenu("presets"); }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_TRUE(state.state());
        const QImage picture = capture(window);
        ASSERT_FALSE(picture.isNull());
        const QString path = QDir(VELLORAN_WINDOW_SCREENSHOTS)
                                 .filePath(QString("capture-1.5-%1.png").arg(state.name));
        ASSERT_TRUE(picture.save(path));
        // The size is read back from the saved file: an overlay of 1000 x 700 has to give 1500 x
        // 1050 pixels.
        EXPECT_EQ(QImageReader(path).size(), QSize(qRound(window.views().overlay->width() * 1.5),
                                                   qRound(window.views().overlay->height() * 1.5)));
    }
    closeMenus(window);
}

} // namespace
} // namespace velloran::app
