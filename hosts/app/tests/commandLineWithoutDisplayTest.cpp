// The program started where no display can be reached: what needs no window is answered, and a
// run that needs one says so in one line instead of aborting.
#include "ProgramRunner.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

QString usageGolden() {
    QFile file(QStringLiteral(VELLORAN_USAGE_GOLDEN));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(CommandLineWithoutDisplay, AnswersOrEndsInOneLine) {
    const QString noDisplay =
        QStringLiteral("Velloran: cannot open a window: no display (DISPLAY is not set); run it "
                       "on a desktop, or give -platform offscreen to a run that ends by itself\n");
    const struct {
        QStringList arguments;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {{"--help"}, 0, usageGolden(), {}},
        {{"--version"}, 0, QStringLiteral("Velloran 0.19.1\n"), {}},
        {{ProgramRunner::sampleGroom(), "--bogus"}, 2, {}, "Velloran: unknown option --bogus\n"},
        {{ProgramRunner::sampleGroom()}, 2, {}, noDisplay},
        {{"--export-alembic", "a.abc", ProgramRunner::sampleGroom()}, 2, {}, noDisplay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRunner runner;
        const ProgramRun run = runner.runWithoutDisplay(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.out.toStdString());
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
        EXPECT_FALSE(QFile::exists(runner.path(QStringLiteral("a.abc"))));
    }
}

} // namespace
} // namespace velloran::app
