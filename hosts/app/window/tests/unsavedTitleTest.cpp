// What makes the groom unsaved shows in the title at once, whichever window made it: the title
// reads the same state the close and the transfer ask about.
#include "app/document/GroomDocument.h"
#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/window/MainWindow.h"
#include "longCommandFixtures.h"
#include "windowFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

// Each case starts from a saved groom, makes one edit through a tool window and compares the title
// before and after.
TEST(UnsavedTitle, AToolWindowsEditMarksTheTitleAtOnce) {
    windowtest::ScratchFolder folder;
    // A real image on disk, since importPhoto takes a path.
    QImage photo(32, 24, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    ASSERT_TRUE(photo.save(folder.file("photo.png")));
    const struct {
        const char* name;
        std::function<void(MainWindow&)> edit;
    } edits[] = {
        {"a photo imported in Guides from Photos",
         [&](MainWindow& window) {
             EXPECT_GE(
                 windowtest::chooseReferenceWindow(window)->importPhoto(folder.file("photo.png")),
                 0);
         }},
        {"a marker pair in the Transfer window",
         [](MainWindow& window) {
             // The pair takes two calls, one for index 0 and one for index 1.
             TransferWindow* transfer = windowtest::chooseTransferWindow(window);
             transfer->addMarkerAt(0, {0.1f, 0.0f, 0.1f});
             transfer->addMarkerAt(1, {0.1f, 0.0f, 0.1f});
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        // A new window for each case, so that neither the first edit nor its tool window carries
        // over into the second.
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        // Saving first gives a title without the mark, so a mark seen later comes from the edit.
        ASSERT_TRUE(window.parts().files.saveTo(folder.file("groom.groom")));
        ASSERT_FALSE(window.windowTitle().endsWith(" *")) << window.windowTitle().toStdString();
        e.edit(window);
        ASSERT_TRUE(window.document()->modified);
        // Nothing waits or processes events between the edit's return and this check, so a title
        // refreshed by a later event would fail it.
        EXPECT_TRUE(window.windowTitle().endsWith(" *")) << window.windowTitle().toStdString();
    }
}

} // namespace
} // namespace velloran::app
