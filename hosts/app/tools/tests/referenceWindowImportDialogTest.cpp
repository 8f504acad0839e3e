// Import Photo asks for the file as the program's other windows do: the same file dialog, light
// with its toolbar's icons, over the window it was asked from, which gets the focus back.
#include "referenceWindowTestBase.h"

#include "../../ui/tests/whileTheDialogIsOpen.h"
#include "app/tools/FileAsk.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <array>
#include <cstdlib>
#include <functional>

namespace velloran::app::toolstest {
namespace {

using uitest::whileTheDialogIsOpen;

const std::array<const char*, 6> toolbarButtons{"backButton",     "forwardButton",
                                                "toParentButton", "newFolderButton",
                                                "listModeButton", "detailModeButton"};

// What a person sees of a file dialog: the colour of its margin and, per toolbar button, how
// many of its pixels differ from the button's own background.
struct DialogLook {
    QColor margin;
    std::array<int, 6> buttonInk{};
};

int inkPixels(const QImage& image) {
    const QColor background = image.pixelColor(1, 1);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                60)
                ++ink;
        }
    return ink;
}

DialogLook lookOf(QDialog& dialog) {
    DialogLook look;
    const QImage shot = dialog.grab().toImage();
    look.margin = shot.pixelColor(2, shot.height() / 2);
    for (std::size_t i = 0; i < toolbarButtons.size(); ++i) {
        auto* button = dialog.findChild<QToolButton*>(toolbarButtons[i]);
        look.buttonInk[i] = button ? inkPixels(button->grab().toImage()) : -1;
    }
    return look;
}

TEST_F(ReferenceWindowTest, ImportPhotoAsksWithTheFileDialogOfTheOtherWindows) {
    open();
    host.ask = FileAsk::dialogs(window);
    window->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QWidget* over = nullptr;
    DialogLook asked;
    QSize size;
    whileTheDialogIsOpen([&](QDialog& dialog) {
        over = dialog.parentWidget();
        size = dialog.size();
        asked = lookOf(dialog);
    });
    QTest::mouseClick(window->findChild<QPushButton*>("referenceImportPhoto"), Qt::LeftButton);
    EXPECT_EQ(over, window) << "the dialog opens over the window it was asked from";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000))
        << "which gets the focus back";
    EXPECT_TRUE(window->photoList.photos.empty());

    // The file dialog of a window without a look of its own, as the main window's are.
    QFileDialog plain(nullptr, "Import Photo");
    plain.setOption(QFileDialog::DontUseNativeDialog);
    plain.resize(size);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    const DialogLook expected = lookOf(plain);
    plain.close();
    EXPECT_EQ(asked.margin, expected.margin) << "light, not the window's dark";
    for (std::size_t i = 0; i < toolbarButtons.size(); ++i) {
        SCOPED_TRACE(toolbarButtons[i]);
        ASSERT_GT(expected.buttonInk[i], 20) << "the plain dialog draws an icon";
        EXPECT_GE(asked.buttonInk[i], expected.buttonInk[i] * 9 / 10) << "an icon, not a dot";
    }
}

} // namespace
} // namespace velloran::app::toolstest
