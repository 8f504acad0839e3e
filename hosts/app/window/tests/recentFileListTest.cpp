/*
 * Checks how paths are brought to one spelling per file and how a stored list is then reduced to
 * distinct, most recent entries.
 */
#include "app/window/recentFileList.h"

#include "../../ui/tests/qtPrinters.h"
#include "testing/TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The test's folder as a real path, with a groom in it and a link to that groom.
struct Grooms {
    // A constructor cannot use gtest's ASSERT macros, so the outcome is kept in made, which each
    // test asserts first.
    Grooms() {
        QFile file(folder + "/a.groom");
        made = file.open(QIODevice::WriteOnly) && QDir().mkpath(folder + "/sub") &&
               QFile::link(folder + "/a.groom", folder + "/link.groom");
    }
    // The expected entries are built from this folder and compared with canonical paths, so a link
    // in the temporary path itself would make them differ.
    const QString folder =
        QDir(QString::fromStdString(velloran::test::testFolder().string())).canonicalPath();
    bool made = false;
};

TEST(RecentFileList, AFileIsNamedByItsCanonicalPathAndAMissingOneByItsCleanAbsolutePath) {
    const Grooms grooms;
    ASSERT_TRUE(grooms.made);
    const QString a = grooms.folder + "/a.groom";
    const QString previous = QDir::currentPath();
    // The relative cases resolve against the current directory, so from sub "../a.groom" is the
    // groom itself.
    ASSERT_TRUE(QDir::setCurrent(grooms.folder + "/sub"));
    const struct {
        QString path;
        QString entry;
    } cases[] = {
        {a, a},
        {"../a.groom", a},
        {grooms.folder + "/sub/../a.groom", a},
        {grooms.folder + "/link.groom", a},
        {"gone.groom", grooms.folder + "/sub/gone.groom"},
        {grooms.folder + "/sub/../gone.groom", grooms.folder + "/gone.groom"},
        // Another case is another file.
        {grooms.folder + "/A.groom", grooms.folder + "/A.groom"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recentFilePath(c.path), c.entry) << c.path.toStdString();
    // The current directory belongs to the whole process. The loop uses EXPECT, which does not
    // leave the test, so this line is reached even after a mismatch.
    QDir::setCurrent(previous);
}

TEST(RecentFileList, EachFileOnceAtItsMostRecentPlaceAndNoMoreThanKept) {
    const Grooms grooms;
    ASSERT_TRUE(grooms.made);
    const QString a = grooms.folder + "/a.groom";
    // The link resolves to a and takes the first place, so a itself is dropped later on. The empty
    // entry goes, and "/grooms/./b.groom" cleans to the b already listed: seven entries become
    // four.
    const QStringList stored = {grooms.folder + "/link.groom",
                                "/grooms/b.groom",
                                a,
                                "",
                                "/grooms/./b.groom",
                                "/grooms/c.groom",
                                "/grooms/d.groom"};
    EXPECT_EQ(recentFileList(stored, 8),
              QStringList({a, "/grooms/b.groom", "/grooms/c.groom", "/grooms/d.groom"}));
    EXPECT_EQ(recentFileList(stored, 2), QStringList({a, "/grooms/b.groom"}));
    EXPECT_EQ(recentFileList({}, 8), QStringList());
}

} // namespace
} // namespace velloran::app
