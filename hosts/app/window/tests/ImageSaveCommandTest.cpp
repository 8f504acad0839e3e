// Saving the view as an image without a display: the refusals and the dialog's suggested name.
#include "app/window/ImageSaveCommand.h"
#include "TestPartHost.h"
#include "app/strokes/BrushSession.h"
#include "app/viewport/GpuLookPreview.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenRendering.h"
#include "app/window/OffscreenView.h"
#include "app/window/StrandReadout.h"
#include "app/window/ViewSettings.h"
#include "windowFixtures.h"

#include "../../ui/tests/qtPrinters.h"

#include <QAction>
#include <QDir>

#include <memory>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(MainWindowSaveImage, WithoutAGroomNothingIsRendered) {
    MainWindow window;
    EXPECT_FALSE(window.parts().imageSave.save("out.png"));
    EXPECT_EQ(window.lastMessage(), QStringLiteral("No groom open: no image to save"));
    // The refusal comes before any drawing, so the count of frames stays at its start.
    EXPECT_EQ(window.refreshReadings().offscreenFrames, 0);

    window.setInteractive(true);
    bool asked = false;
    // Records whether the dialog would have opened; nothing may reach it while the entry is
    // disabled.
    window.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        asked = true;
        return QString();
    };
    const QAction* entry = window.findChild<QAction*>("saveImage");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    // Choosing the disabled entry must be without effect: no line reported and no path asked for.
    EXPECT_EQ(windowtest::reportedLines([&] { windowtest::chooseEntry(window, "saveImage"); }),
              QStringList());
    EXPECT_FALSE(asked);
}

TEST(MainWindowSaveImage, TheDialogSuggestsTheGroomsNameAndIsRefusedWhenScripted) {
    MainWindow window;
    // Two dots in the name, to show that only the last suffix is replaced: hair.v2.groom becomes
    // hair.v2.png, not hair.png.
    window.setDocument(windowtest::fixtureGroom("/grooms/hair.v2.groom"));
    // The window is not interactive yet, so the entry points to the command line and opens no
    // dialog.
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

    // This groom is made without a path, so the suggestion falls back to groom.png.
    window.setDocument(windowtest::fixtureGroom());
    windowtest::chooseEntry(window, "saveImage");
    EXPECT_EQ(asked, QStringLiteral("Save Image | groom.png | Images (*.png *.jpg)"));
}

// Save Image on a host of the test's own, without a window: the parts it renders through are
// made over the same host, and nothing is rendered when the save is refused.
struct ImageSaveOnTestHost {
    // Declared first because the parts below are built over it. Members are made in this order and
    // destroyed in the reverse one, so each part must stay below those it is given.
    windowtest::TestPartHost host;
    BrushSession brushSession;
    GpuLookPreview gpuPreview;
    bool gpuPreviewChosen = false;
    // Starts empty; it is handed to the rendering, so it has to stand above it.
    std::unique_ptr<OffscreenView> offscreenView;
    StrandReadout readout{*host.owner(), host.lender(), host.readings, host.shown, host.views};
    ViewSettings viewSettings{host,         host,       host.views,       host.shown,
                              brushSession, gpuPreview, gpuPreviewChosen, readout};
    OffscreenRendering offscreen{host,          host,       host.views,    host.shown,
                                 host.readings, gpuPreview, offscreenView, viewSettings};
    ImageSaveCommand command{host, host.views, host.readings, offscreen};
};

TEST(ImageSaveCommandOnTestHost, RefusesBeforeRenderingAndAsksWithTheGroomsName) {
    ImageSaveOnTestHost parts;
    windowtest::TestPartHost& host = parts.host;
    EXPECT_FALSE(parts.command.save("out.png"));
    // This host puts an exclamation mark before a refusal; the words are those the real window
    // shows.
    EXPECT_EQ(host.lastMessage(), "! No groom open: no image to save");

    host.show(windowtest::fixtureGroom("/grooms/hair.v2.groom"));
    // The test itself plays the other command. Its name, export, has to turn up in the words of
    // the refusal.
    ASSERT_TRUE(host.beginBusy("export", nullptr));
    EXPECT_FALSE(parts.command.save("out.png"));
    EXPECT_EQ(host.lastMessage(),
              "! Wait for the export to finish (or Cancel it) before saving an image");
    // Without this the next save would be refused for the running export, and the path would not
    // be what is tested.
    host.endBusy();
    const QString missing = QDir::tempPath() + "/no such folder/out.png";
    EXPECT_FALSE(parts.command.save(missing));
    EXPECT_EQ(host.lastMessage(), "! Cannot write the image " + missing);
    // A refused save leaves no run behind.
    EXPECT_EQ(parts.command.run(), nullptr);
    EXPECT_EQ(host.readings.offscreenFrames, 0);
    // Each command begun on the host is counted, so a refused save that had taken the busy state,
    // even briefly, would make this 2.
    EXPECT_EQ(host.begun, 1) << "only the test's own command";

    // The host starts out as a scripted run, so asking is refused here until the flag below is
    // set.
    parts.command.ask();
    EXPECT_EQ(host.lastMessage(),
              "! Save an image from the command line in a scripted run: --screenshot out.png");
    host.interactiveRun = true;
    QString asked;
    host.ask.pathToSave = [&](const QString& title, const QString& start, const QString& filter) {
        asked = title + " | " + start + " | " + filter;
        return QString();
    };
    parts.command.ask();
    EXPECT_EQ(asked, "Save Image | hair.v2.png | Images (*.png *.jpg)");
    // Leaving the dialog without a path starts no run either.
    EXPECT_EQ(parts.command.run(), nullptr) << "cancelled: nothing rendered";
}

} // namespace
} // namespace velloran::app
