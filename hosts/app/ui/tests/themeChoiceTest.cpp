/*
 * Checks which theme names are accepted, how the saved choice is read and written, and how names
 * become labels. The running theme and the saved one are separate: setTheme changes the first for
 * the process, and saveTheme stores the second in the settings. The fixture clears only the stored
 * value, so a test that changes the running theme has to put playful back itself.
 */
#include "themeFixtures.h"

#include "app/ui/themeChoice.h"
#include "app/ui/themeLookup.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran::app::theme {
namespace {

// Leaves the settings without a stored theme before and after.
class themeChoiceTest : public ::testing::Test {
protected:
    // Removed on both sides of a test, so neither a value left in the settings earlier nor one
    // written by the test affects the next.
    void SetUp() override { QSettings().remove(QStringLiteral("ui/theme")); }
    void TearDown() override { QSettings().remove(QStringLiteral("ui/theme")); }
};

TEST_F(themeChoiceTest, TheBuiltInThemesAreExactlyFour) {
    EXPECT_EQ(themeNames(), (QStringList{QStringLiteral("charcoal"), QStringLiteral("playful"),
                                         QStringLiteral("polar"), QStringLiteral("studio")}));
}

TEST_F(themeChoiceTest, OnlyAnInstalledNameBecomesCurrent) {
    // The checks below take playful as the starting point, so the test stops here if another theme
    // is current.
    ASSERT_EQ(currentTheme(), QStringLiteral("playful"));
    const nlohmann::json before = currentThemeJson();
    // A different case, a trailing space, an empty name, an unknown one and a file name with its
    // suffix: names are matched exactly.
    for (const char* name : {"Studio", "studio ", "", "nowhere", "playful.json"}) {
        EXPECT_FALSE(setTheme(QString::fromLatin1(name))) << name;
        EXPECT_EQ(currentTheme(), QStringLiteral("playful")) << name;
    }
    // A refused name must leave the theme's content alone too, not just its name.
    EXPECT_EQ(currentThemeJson(), before);
    ASSERT_TRUE(setTheme(QStringLiteral("studio")));
    EXPECT_EQ(currentTheme(), QStringLiteral("studio"));
    // The current theme outlives this test, and other tests expect to start from playful.
    ASSERT_TRUE(setTheme(QStringLiteral("playful")));
}

TEST_F(themeChoiceTest, TheSavedThemeIsAnInstalledNameOrPlayful) {
    EXPECT_EQ(savedTheme(), QStringLiteral("playful")); // nothing stored
    const struct {
        const char* stored;
        const char* saved;
    } cases[] = {
        {"Playful", "playful"}, {"studio", "studio"}, {"removed", "playful"}, {"", "playful"}};
    // Only "studio" comes back as it was stored. A name that is not installed, such as "removed",
    // and an empty value both give playful.
    for (const auto& c : cases) {
        QSettings().setValue(QStringLiteral("ui/theme"), QString::fromLatin1(c.stored));
        EXPECT_EQ(savedTheme(), QString::fromLatin1(c.saved)) << c.stored;
    }
}

TEST_F(themeChoiceTest, SavingWritesTheIniFileAndKeepsTheRunningTheme) {
    saveTheme(QStringLiteral("studio"));
    EXPECT_EQ(currentTheme(), QStringLiteral("playful"));
    EXPECT_EQ(savedTheme(), QStringLiteral("studio"));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Velloran/Velloran.ini");
    // Both paths are normalised, so a difference in separators does not count.
    EXPECT_EQ(QDir::cleanPath(QSettings().fileName()), QDir::cleanPath(path));
    QFile ini(path);
    // Text mode turns Windows line ends into \n, which the search below relies on.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    // The theme must be the first key under [ui], and must already be on disk when saveTheme has
    // returned.
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("[ui]\ntheme=studio\n")));
}

TEST_F(themeChoiceTest, LabelsCapitaliseTheWordsBetweenUnderscores) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {{"playful", "Playful"},
                 {"dark_blue", "Dark Blue"},
                 {"__a__b", "A B"},
                 {"mixed_Case_x", "Mixed Case X"},
                 {"two  spaces", "Two Spaces"},
                 {"", ""},
                 {"_", ""}};
    // Empty pieces between underscores add no spaces, so "__a__b" becomes "A B", and "_" becomes
    // an empty label. Capitals already in a name are kept.
    for (const auto& c : cases)
        EXPECT_EQ(themeLabel(QString::fromLatin1(c.name)), QString::fromLatin1(c.label)) << c.name;
}

TEST_F(TestThemesTest, TheTestFolderReplacesTheBuiltInList) {
    const QStringList names = themeNames();
    EXPECT_TRUE(names.contains(QStringLiteral("chain")));
    EXPECT_TRUE(names.contains(QStringLiteral("playful")));
    // A built-in theme is absent, which shows that the folder's list takes the place of the
    // built-in one and is not added to it.
    EXPECT_FALSE(names.contains(QStringLiteral("studio")));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

} // namespace
} // namespace velloran::app::theme
