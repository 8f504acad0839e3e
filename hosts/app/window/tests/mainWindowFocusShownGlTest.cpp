// The main window on the display while another of its windows has the focus: the Transfer
// window stays above it and gets the focus back from its file dialog, and the viewport keeps
// its frame on the screen while a side window or a dialog has the focus.
#include "../../ui/tests/whileTheDialogIsOpen.h"
#include "app/document/GroomDocument.h"
#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace velloran::app {
namespace {

// What the screen shows where the widget is: other windows over it included.
QImage onScreen(const QWidget& widget) {
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return widget.screen()
        ->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

using uitest::whileTheDialogIsOpen;

// The keyboard focus itself, not the activation a tool window shares with its parent.
bool hasTheFocus(QWidget* window) {
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000);
}

// The window with the fixture groom on the plain path, shown and drawn.
class MainWindowFocusShownGl : public ::testing::Test {
protected:
    MainWindowFocusShownGl() {
        window.views().viewport->renderer().setLookdev(false);
        window.resize(900, 640);
        window.move(0, 0);
        window.setDocument(windowtest::fixtureGroom());
        QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 2; }, 20000));
        QTest::qWait(200);
    }

    // Beside the main window, where the viewport's picture is not under it.
    static void moveAside(QWidget& other) { other.move(920, 40); }

    int groomPixels(const QImage& image) const {
        return windowtest::pixelsOtherThan(image, window.views().viewport->renderer().background);
    }

    // The viewport as the screen shows it once its groom covers more than `least` pixels, or as
    // it last showed it within 5 s: on the display the tests share, another test's window can
    // lie over this one for a moment.
    QImage viewportShowing(int least) const {
        QImage shown;
        // A viewport that never shows its groom is the caller's failure, with the last picture.
        (void)QTest::qWaitFor(
            [&] {
                shown = onScreen(*window.views().viewport);
                return groomPixels(shown) > least;
            },
            5000);
        return shown;
    }

    void save(const QImage& image, const char* name) const {
        const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        EXPECT_TRUE(image.save(folder.filePath(QString::fromUtf8(name))));
    }

    MainWindow window;
};

TEST_F(MainWindowFocusShownGl, TheViewportKeepsItsFrameWhileAnotherWindowHasTheFocus) {
    const QImage before = onScreen(*window.views().viewport);
    const int drawn = groomPixels(before);
    ASSERT_GT(drawn, before.width() * before.height() / 20) << "the groom is on the screen";

    TransferWindow* transfer = windowtest::chooseTransferWindow(window);
    moveAside(*transfer);
    ASSERT_TRUE(hasTheFocus(transfer));
    QTest::qWait(200);
    const QImage besideTransfer = viewportShowing(drawn * 9 / 10);
    save(besideTransfer, "focus-viewport-transfer.png");
    EXPECT_GT(groomPixels(besideTransfer), drawn * 9 / 10) << "the Transfer window has the focus";

    ReferenceWindow* photos = windowtest::chooseReferenceWindow(window);
    moveAside(*photos);
    photos->windowHandle()->requestActivate(); // as the click of a person would
    ASSERT_TRUE(hasTheFocus(photos));
    QTest::qWait(200);
    const QImage besidePhotos = viewportShowing(drawn * 9 / 10);
    save(besidePhotos, "focus-viewport-photos.png");
    EXPECT_GT(groomPixels(besidePhotos), drawn * 9 / 10) << "Guides from Photos has the focus";
    photos->hide();

    bool asked = false;
    whileTheDialogIsOpen([&](QDialog& dialog) {
        asked = true;
        moveAside(dialog);
        QTest::qWait(300);
        const QImage underDialog = viewportShowing(drawn * 9 / 10);
        save(underDialog, "focus-viewport-dialog.png");
        EXPECT_GT(groomPixels(underDialog), drawn * 9 / 10) << "a modal file dialog is open";
    });
    windowtest::chooseEntry(window, "openGroom");
    EXPECT_TRUE(asked);
}

TEST_F(MainWindowFocusShownGl, TheTransferWindowStaysAboveAndGetsTheFocusBackFromItsDialog) {
    TransferWindow* transfer = windowtest::chooseTransferWindow(window);
    ASSERT_TRUE(hasTheFocus(transfer)) << "it opens with the focus";
    // A dialog of the main window: X11 marks it transient, and the window manager keeps it
    // above its parent (a plain window is not marked; a tool window would share the parent's
    // shortcuts).
    EXPECT_EQ(transfer->windowType(), Qt::Dialog);
    EXPECT_EQ(transfer->windowHandle()->transientParent(), window.windowHandle());

    QWidget* dialogOver = nullptr;
    whileTheDialogIsOpen([&](QDialog& dialog) { dialogOver = dialog.parentWidget(); });
    QTest::mouseClick(transfer->findChild<QPushButton*>("transferNewScalp"), Qt::LeftButton);
    EXPECT_EQ(dialogOver, transfer) << "the dialog opens over the window it was asked from";
    EXPECT_TRUE(hasTheFocus(transfer)) << "and hands the focus back to it";
}

} // namespace
} // namespace velloran::app
