// Saving the view as an image without a display: the refusals and the dialog's suggested name.
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include "../../ui/tests/qtPrinters.h"

#include <QAction>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(MainWindowSaveImage, WithoutAGroomNothingIsRendered) {
    MainWindow window;
    EXPECT_FALSE(window.parts().imageSave.save("out.png"));
    EXPECT_EQ(window.lastMessage(), QStringLiteral("No groom open: no image to save"));
    EXPECT_EQ(window.refreshReadings().offscreenFrames, 0);

    window.setInteractive(true);
    bool asked = false;
    window.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        asked = true;
        return QString();
    };
    const QAction* entry = window.findChild<QAction*>("saveImage");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_EQ(windowtest::reportedLines([&] { windowtest::chooseEntry(window, "saveImage"); }),
              QStringList());
    EXPECT_FALSE(asked);
}

TEST(MainWindowSaveImage, TheDialogSuggestsTheGroomsNameAndIsRefusedWhenScripted) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom("/grooms/hair.v2.groom"));
    windowtest::chooseEntry(window, "saveImage");
    EXPECT_EQ(window.lastMessage(),
              QStringLiteral(
                  "Save an image from the command line in a scripted run: --screenshot out.png"));

    window.setInteractive(true);
    QString asked;
    window.fileAsk().pathToSave = [&](const QString& title, const QString& start,
                                      const QString& filter) {
        asked = title + " | " + start + " | " + filter;
        return QString();
    };
    windowtest::chooseEntry(window, "saveImage");
    EXPECT_EQ(asked, QStringLiteral("Save Image | hair.v2.png | Images (*.png *.jpg)"));
    EXPECT_EQ(window.refreshReadings().offscreenFrames, 0) << "cancelled: nothing rendered";

    window.setDocument(windowtest::fixtureGroom());
    windowtest::chooseEntry(window, "saveImage");
    EXPECT_EQ(asked, QStringLiteral("Save Image | groom.png | Images (*.png *.jpg)"));
}

} // namespace
} // namespace velloran::app
