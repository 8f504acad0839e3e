/*
 * Runs a table of command lines, with and without a display problem, through answerBeforeWindow
 * and compares the exit code and text, or the lack of an answer. No window is made. Pairs of rows
 * with the same arguments show what the display problem alone changes.
 */
#include "app/main/answerBeforeWindow.h"

#include "app/main/usageText.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(answerBeforeWindow, AnswersWhatNeedsNoWindowAndWithoutADisplayEndsInOneLine) {
    const QString noDisplay = QStringLiteral("no display");
    const struct {
        QStringList arguments;
        QString displayProblem;
        // -1: the run goes on to its window.
        int code;
        // Empty with code 0: the usage text.
        QString text;
    } cases[] = {
        {{"--help"}, {}, 0, {}},
        {{"--help"}, noDisplay, 0, {}},
        {{"-platform", "offscreen", "-h"}, {}, 0, {}},
        {{"--version"}, noDisplay, 0, "Velloran 0.19.1\n"},
        {{"--style", "fusion", "--version"}, noDisplay, 0, "Velloran 0.19.1\n"},
        {{"sample.groom"}, {}, -1, {}},
        {{"sample.groom"}, noDisplay, 2, noDisplay},
        // With a display Qt may still take it: the run reads what Qt leaves.
        {{"--bogus"}, {}, -1, {}},
        {{"--bogus"}, noDisplay, 2, "unknown option --bogus"},
        {{"-reverse", "-platform", "xcb", "a.groom"}, noDisplay, 2, noDisplay},
        {{"--eye", "1"}, noDisplay, 2, "--eye takes cx,cy,cz,fx,fy,fz,r"},
    };
    // The trace names the arguments and the display problem, since the checks below are shared by
    // all rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " / " + c.displayProblem.toStdString());
        const std::optional<CommandLineExit> answer = answerBeforeWindow(
            QStringList{QStringLiteral("Velloran")} + c.arguments, c.displayProblem);
        if (c.code < 0) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        // Fatal, because the lines below dereference the answer.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->code, c.code);
        EXPECT_EQ(answer->text.toStdString(),
                  (c.code == 0 && c.text.isEmpty() ? usageText() : c.text).toStdString());
    }
}

} // namespace
} // namespace velloran::app
