/*
 * Compares the usage text with a golden file, then checks its line count and indents, so a changed
 * line needs both tests looked at.
 */
#include "app/main/usageText.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(usageText, MatchesTheGoldenText) {
    QFile golden(QStringLiteral(VELLORAN_APP_MAIN_TEST_DATA "/usage.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    EXPECT_EQ(usageText().toStdString(), golden.readAll().toStdString());
}

TEST(usageText, HasItsLinesAtTheirIndents) {
    const QStringList lines = usageText().split(QLatin1Char('\n'));
    // The 31 lines each end in a newline, so the split gives one empty piece more.
    ASSERT_EQ(lines.size(), 32);
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(i + 1);
        const int line = i + 1;
        const int indent = line == 1 || line == 24 || line == 25 || line == 28 ? 0
                           : line >= 20 && line <= 23                          ? 41
                                                                               : 16;
        const QString& text = lines[i];
        // trimmed() cuts both ends, so a trailing space fails here too.
        EXPECT_EQ(text.size() - text.trimmed().size(), indent);
        EXPECT_EQ(text.contains(QLatin1Char('"')), line == 8);
    }
    EXPECT_FALSE(usageText().contains(QLatin1Char('%')));
}

} // namespace
} // namespace velloran::app
