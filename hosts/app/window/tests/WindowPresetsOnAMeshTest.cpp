// A preset started on a mesh, from the start screen's presets menu or from an open groom's: the
// same command, and the camera framed on the groom it makes.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/render/OrbitCamera.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/windowSettingsKeys.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"
#include "windowPresetFixtures.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using windowtest::PresetFolders;
using windowtest::presetText;

QAction* entryNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The preset Bob's entry of that text, in the menu as it is filled now; null when it has none.
QAction* bobEntry(MainWindow& window, const QString& text) {
    window.parts().presets.fillMenu();
    const QAction* hair = entryNamed(*window.menuActions().presetsMenu, "Hair");
    const QAction* bob = hair ? entryNamed(*hair->menu(), "Bob") : nullptr;
    return bob ? entryNamed(*bob->menu(), text) : nullptr;
}

class PresetOnAMeshTest : public ::testing::Test {
protected:
    PresetOnAMeshTest() {
        PresetFolders::write(folders.first, "bob",
                             presetText(*windowtest::fixtureGroom(), "Bob", "Hair"));
        mesh = files.squareObj("head.obj");
        window.fileAsk().pathToOpen = [this](const QString& title, const QString&) {
            asked.push_back(title);
            return mesh;
        };
    }

    const PresetFolders folders;
    // The new groom's mesh joins the recent files of an interactive run: the other suites' list
    // stays as it was.
    const QVariant recent = QSettings().value(recentFilesSettingsKey);
    const QScopeGuard<std::function<void()>> restoreRecent{[this] {
        if (recent.isValid())
            QSettings().setValue(recentFilesSettingsKey, recent);
        else
            QSettings().remove(recentFilesSettingsKey);
    }};
    const windowtest::WindowFiles files;
    QString mesh;
    std::vector<QString> asked;
    MainWindow window;
};

TEST_F(PresetOnAMeshTest, AnOpenGroomsMenuOffersTheStartScreensCommand) {
    window.setInteractive(true);
    QAction* start = bobEntry(window, "Apply on a Mesh...");
    ASSERT_NE(start, nullptr) << "the start screen's entry";
    start->trigger();
    EXPECT_EQ(asked, std::vector<QString>{"A Mesh for the Preset"});
    ASSERT_NE(window.document(), nullptr);
    EXPECT_EQ(window.document()->undoText(), "Undo preset Bob");

    // A groom open, unsaved, the preset applied on it too: the same command once the changes
    // are let go.
    bobEntry(window, "Apply")->trigger();
    ASSERT_EQ(window.document()->undoSteps().size(), 2u);
    QAction* again = bobEntry(window, "Apply on a Mesh...");
    ASSERT_NE(again, nullptr) << "an open groom's menu offers it too";
    EXPECT_TRUE(again->isEnabled());
    ASSERT_TRUE(window.document()->modified);
    again->trigger();
    EXPECT_TRUE(window.views().overlay->promptShown()) << "the unsaved groom is asked about";
    EXPECT_EQ(window.document()->undoSteps().size(), 2u);
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Discard"));
    EXPECT_EQ(asked, (std::vector<QString>{"A Mesh for the Preset", "A Mesh for the Preset"}));
    EXPECT_EQ(window.document()->undoSteps().size(), 1u) << "a new groom on the mesh";
    EXPECT_EQ(window.document()->undoText(), "Undo preset Bob");
    EXPECT_TRUE(window.lastMessage().startsWith("Applied the preset Bob: 9 nodes"))
        << window.lastMessage().toStdString();
}

// An open frames the camera on the groom it shows; the bare mesh's stubble, framed first, is not
// the groom the preset makes.
TEST_F(PresetOnAMeshTest, TheCameraFramesTheGroomThePresetMade) {
    window.setInteractive(false);
    ASSERT_TRUE(window.parts().presets.startFromPreset("bob", mesh));
    ASSERT_TRUE(window.shown().framedOnce);
    const OrbitCamera landed = window.views().viewport->camera();
    window.frameAll();
    const OrbitCamera framed = window.views().viewport->camera();
    EXPECT_EQ(landed.target, framed.target);
    EXPECT_EQ(landed.distance, framed.distance);

    // A preset that cannot be applied leaves the framing of the groom made as it was.
    ASSERT_FALSE(window.parts().presets.startFromPreset("nope", mesh));
    EXPECT_TRUE(window.shown().framedOnce);
}

} // namespace
} // namespace velloran::app
