/*
 * Has eight threads log 1000 numbered lines each into one log file, then reads the file back.
 * Every line must be whole, and every pair of thread and index must occur exactly once. The same
 * 8000 messages must also reach the handler that was there before the log.
 */
#include "logFixtures.h"

#include "app/ui/logFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

TEST(ConcurrentLogFile, LinesFromManyThreadsNeverInterleave) {
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 1000;
    const QTemporaryDir folder;
    // Declared after the folder and so destroyed before it: the log is stopped before its
    // directory is removed, even when an assertion leaves the test early.
    const CapturedMessages messages;
    ASSERT_TRUE(openLog(folder.path()));
    {
        // The threads are joined where this scope ends, so the log is stopped only after the last
        // line was logged.
        std::vector<std::jthread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([t] {
                const QMessageLogContext context;
                const QString padding(40, u'x');
                for (int i = 0; i < linesPerThread; ++i)
                    logMessage(QtInfoMsg, context,
                               QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(padding));
            });
    }
    stopLogging();

    const QRegularExpression whole(QStringLiteral(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} info: thread (\d) line (\d+) x{40}$)"));
    std::array<std::vector<int>, threadCount> seen;
    for (auto& lines : seen)
        lines.assign(linesPerThread, 0);
    const QStringList lines = fileLines(folder.filePath(QStringLiteral("Velloran.log")));
    ASSERT_EQ(lines.size(), threadCount * linesPerThread);
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = whole.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int thread = match.captured(1).toInt();
        const int index = match.captured(2).toInt();
        // The pattern also accepts thread 8 or 9 and a line number of any length, so both are
        // checked before they serve as indexes.
        ASSERT_TRUE(thread < threadCount && index < linesPerThread) << line.toStdString();
        ++seen[thread][index];
    }
    for (int t = 0; t < threadCount; ++t)
        for (int i = 0; i < linesPerThread; ++i)
            EXPECT_EQ(seen[t][i], 1) << "thread " << t << " line " << i;
    EXPECT_EQ(messages.count(), std::size_t(threadCount * linesPerThread));
}

} // namespace
} // namespace velloran::app
