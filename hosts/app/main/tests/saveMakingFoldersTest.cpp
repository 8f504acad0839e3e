/*
 * Checks that a save first makes the folders its path lacks, then calls the window's saveTo, and
 * takes those folders away again if the save fails. Real temporary folders are used, so the checks
 * look at the disk as well as at the recorded calls.
 */
#include "app/main/saveMakingFolders.h"
#include "runFake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Notes whether the folder of the file it saves is there when the save starts.
class SavingWindow : public FakeRunWindow {
public:
    bool folderThere = false;

    // The folder has to be looked at from inside the save: after a failed one it is gone again,
    // and a check made later could not tell whether it had ever been there.
    bool saveTo(const QString& path) override {
        folderThere = QFileInfo(path).absoluteDir().exists();
        return FakeRunWindow::saveTo(path);
    }
};

// With old in place, saving to old/new/deeper/out.groom makes two folders. A failed save removes
// both, but old stays, since it was there before.
TEST(saveMakingFolders, MakesTheMissingFoldersFirstAndKeepsThemOnlyWhenTheSaveSucceeds) {
    const struct {
        bool saves;
        // Under the folder "old", which exists; the file goes into old/new/deeper.
        bool newFoldersStay;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saves ? "saved" : "not saved");
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkdir("old"));
        const QString path = folder.filePath("old/new/deeper/out.groom");
        SavingWindow window;
        if (!c.saves)
            window.failing = {"saveTo"};
        Printed printed;
        EXPECT_EQ(saveMakingFolders(window, path, printed.output()), c.saves);
        EXPECT_TRUE(window.folderThere);
        EXPECT_EQ(lines(window.calls), lines({"saveTo(" + path + ")"}));
        EXPECT_EQ(QDir(folder.filePath("old/new/deeper")).exists(), c.newFoldersStay);
        EXPECT_EQ(QDir(folder.filePath("old/new")).exists(), c.newFoldersStay);
        EXPECT_TRUE(QDir(folder.filePath("old")).exists());
        // The window reports its own failure.
        EXPECT_EQ(printed.messages, "");
    }
}

TEST(saveMakingFolders, AFolderThatCannotBeMadeIsNamedAndNothingIsSaved) {
    QTemporaryDir folder;
    // A plain file stands where the path needs a folder, so making notes/maps fails. The message
    // names the folder, and the window is never asked to save.
    QFile file(folder.filePath("notes"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = folder.filePath("notes/maps/out.groom");
    FakeRunWindow window;
    Printed printed;
    EXPECT_FALSE(saveMakingFolders(window, path, printed.output()));
    EXPECT_EQ(printed.messages.toStdString(),
              "Velloran: Cannot save " + path.toStdString() + ": cannot create the folder '" +
                  folder.filePath("notes/maps").toStdString() + "': Not a directory\n");
    EXPECT_TRUE(window.calls.isEmpty()) << lines(window.calls);
}

// A relative name saves beside the run, with no folder to make.
TEST(saveMakingFolders, ARelativeNameSavesAsGiven) {
    FakeRunWindow window;
    Printed printed;
    EXPECT_TRUE(saveMakingFolders(window, "out.groom", printed.output()));
    EXPECT_EQ(lines(window.calls), "saveTo(out.groom)");
    EXPECT_EQ(printed.messages, "");
}

} // namespace
} // namespace velloran::app
