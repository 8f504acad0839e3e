/*
 * Checks how an error text that begins with "line N" turns into a highlight on that line of a code
 * editor, and that each call replaces the earlier highlight.
 */
#include "app/graph/scriptErrorLine.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The block numbers the marks cover.
std::vector<int> markedLines(const QPlainTextEdit& code) {
    std::vector<int> lines;
    for (const QTextEdit::ExtraSelection& mark : code.extraSelections())
        lines.push_back(mark.cursor.block().blockNumber());
    return lines;
}

TEST(scriptErrorLine, MarksTheNamedLineOnly) {
    struct Case {
        const char* error;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"line 3, column 7: unknown name 'q'", {2}},
        {"line 1, column 1: x", {0}},
        {"line 99, column 1: x", {}},
        {"line 0, column 1: x", {}},
        {"the script writes nothing", {}},
        {" line 3, column 7: not at the start", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QPlainTextEdit code;
        code.setPlainText(QStringLiteral("a\nb\nc\nd\n"));
        // An earlier mark is set first, so an empty result proves that it was cleared and {2} that
        // it was replaced.
        markScriptErrorLine(code, QStringLiteral("line 2, column 1: the earlier mark"));
        markScriptErrorLine(code, QString::fromUtf8(c.error));
        EXPECT_EQ(markedLines(code), c.lines) << c.error;
    }
}

TEST(scriptErrorLine, TheMarkSpansTheLineInTheErrorColour) {
    QPlainTextEdit code;
    code.setPlainText(QStringLiteral("a\nb\nc\n"));
    markScriptErrorLine(code, QStringLiteral("line 2, column 4: x"));
    ASSERT_EQ(code.extraSelections().size(), 1);
    const QTextEdit::ExtraSelection mark = code.extraSelections().front();
    EXPECT_TRUE(mark.format.property(QTextFormat::FullWidthSelection).toBool());
    // An alpha of 60 out of 255 tints the line and leaves its text readable.
    EXPECT_EQ(mark.format.background().color().alpha(), 60);
}

} // namespace
} // namespace velloran::app
