// The long commands as the command line runs them: a window never shown, not interactive, on a
// groom opened from a folder, each command writing its files.
#include "../../document/tests/exportReadBack.h"
#include "app/document/ExportOptions.h"
#include "app/window/MainWindow.h"
#include "longCommandFixtures.h"
#include "windowFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran::app {
namespace {

// Saves a groom with a cards node to a scratch folder, opens it in a window that is never shown,
// then runs the export, the cards bake and the simulation bake in turn. Each command is called
// directly and its files are looked for as soon as it returns, so it has to finish its work within
// the call.
TEST(MainWindowUnattended, ExportBakeCardsAndBakeTheSimulationOfASavedGroom) {
    windowtest::ScratchFolder folder;
    const std::string groom = folder.file("hero.groom").toStdString();
    {
        // The inner scope destroys this groom before the window opens the file, so the commands
        // work on what was saved.
        std::unique_ptr<GroomDocument> made = windowtest::simulationGroom(groom);
        ASSERT_EQ(made->addCardsNode(), "");
        made->save(groom);
    }
    MainWindow window;
    ASSERT_FALSE(window.interactive());
    window.setDocument(GroomDocument::open(groom));
    ASSERT_FALSE(window.isVisible());

    ExportOptions options;
    options.frameEnd = 3.0;
    const QString abc = folder.file("hero.abc");
    EXPECT_TRUE(window.parts().exportCommand.exportTo("alembic", abc, options))
        << window.lastMessage().toStdString();
    const std::vector<documenttest::CurvesObject> curves =
        documenttest::curvesObjects(abc.toStdString());
    ASSERT_EQ(curves.size(), 1u);
    // One time sample per frame up to frameEnd, three in all.
    EXPECT_EQ(curves[0].times.size(), 3u);

    EXPECT_TRUE(window.parts().cardBake.bakeTo(folder.file("cards"), "hero", 64, 1.0f))
        << window.lastMessage().toStdString();
    // Stops the test here if no bake was recorded, since the loop below dereferences it.
    ASSERT_NE(window.document()->cardBake(), nullptr);
    for (const std::string& file : window.document()->cardBake()->files)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;

    EXPECT_TRUE(window.parts().simulation.bake(12)) << window.lastMessage().toStdString();
    EXPECT_TRUE(std::filesystem::exists(window.document()->simulationBakePath("simulate")));
    EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
}

} // namespace
} // namespace velloran::app
