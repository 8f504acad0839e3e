// The user guide against the program's own tables: every option --help prints, every shortcut
// of this application, every exit code, and every picture it shows.
#include "app/main/exitCodes.h"
#include "app/main/usageText.h"
#include "app/ui/ShortcutTable.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// EXPECT is used because ASSERT needs a function that returns void. A guide that cannot be read
// comes back as empty text, and the searches that follow fail as well.
QString guideText() {
    QFile guide(QStringLiteral(VELLORAN_USER_GUIDE));
    EXPECT_TRUE(guide.open(QIODevice::ReadOnly | QIODevice::Text))
        << "cannot read " << guide.fileName().toStdString();
    return QString::fromUtf8(guide.readAll());
}

TEST(UserGuide, NamesEveryOptionTheUsagePrints) {
    const QString guide = guideText();
    QSet<QString> options;
    // The lookbehind keeps a dash inside a word from starting an option: "param-commit" does not
    // yield "-commit". The set drops repeats such as --prop-set, which the usage prints twice.
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*")).globalMatch(usageText()))
        options.insert(match.captured());
    // The usage names 75 options; a handful would mean the pattern broke.
    ASSERT_GT(options.size(), 60);
    for (const QString& option : options) {
        // The lookarounds demand the whole name, so a guide that has only --prop-material does not
        // count as naming --prop.
        const QRegularExpression named(QStringLiteral("(?<![\\w-])") +
                                       QRegularExpression::escape(option) +
                                       QStringLiteral("(?![\\w-])"));
        EXPECT_TRUE(guide.contains(named)) << option.toStdString();
    }
}

TEST(UserGuide, ListsEveryShortcutOfThisApplicationWithItsDescription) {
    const QString guide = guideText();
    const std::vector<ShortcutRow> rows = shortcutsFor(shortcutHostApp);
    ASSERT_FALSE(rows.empty());
    for (const ShortcutRow& row : rows) {
        // The row must match to the character, spaces and bars included, so a reworded description
        // has to change in the guide too.
        const QString line =
            QStringLiteral("| %1 | %2 |")
                .arg(QString::fromStdString(row.keys), QString::fromStdString(row.description));
        EXPECT_TRUE(guide.contains(line)) << line.toStdString();
    }
}

TEST(UserGuide, ExplainsEveryExitCode) {
    const QString guide = guideText();
    // The codes are listed by hand; a new one is checked only once it is added here.
    for (const int code : {exitDone, exitFailed, exitBadCommandLine})
        EXPECT_TRUE(guide.contains(QStringLiteral("| `%1` | ").arg(code))) << code;
}

TEST(UserGuide, ShowsOnlyPicturesThatExist) {
    const QString guide = guideText();
    const QString folder = QFileInfo(QStringLiteral(VELLORAN_USER_GUIDE)).absolutePath();
    int pictures = 0;
    // Captures the target between the parentheses of a Markdown picture, which is then looked up
    // relative to the guide's folder.
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)")).globalMatch(guide)) {
        ++pictures;
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + match.captured(1)).isFile())
            << match.captured(1).toStdString();
    }
    // Without a match the loop checks nothing and would pass, so at least one picture is required.
    EXPECT_GT(pictures, 0);
}

} // namespace
} // namespace velloran::app
