/*
 * Compares two views of each message: the lines read back from the log file and the texts that
 * reached the handler installed earlier. Each test creates its CapturedMessages before it opens a
 * log, since the log passes messages on to the handler it finds at that point. The log is stopped
 * before its file is first read.
 */
#include "logFixtures.h"

#include "app/ui/logFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

namespace velloran::app {
namespace {

// "<local date and time with milliseconds> ".
const QString timeStamp = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )");

// The argument is a pattern as well, so a caller with plain text has to escape it first. The
// anchors make the match cover the whole line.
QRegularExpression lineOf(const QString& levelAndText) {
    return QRegularExpression(QStringLiteral("^") + timeStamp + levelAndText + QStringLiteral("$"));
}

// The first line's text: the version, Qt's and the system's names.
QString startedText() {
    return QStringLiteral(R"(Velloran 0\.19\.1 started \(Qt )") +
           QRegularExpression::escape(QString::fromLatin1(qVersion())) +
           QStringLiteral(R"(, .+\))");
}

QRegularExpression startedLine() { return lineOf(QStringLiteral("info: ") + startedText()); }

TEST(logFileTest, EachRunKeepsThePreviousRunsLog) {
    // startLogging() takes no path, so the test works out the folder itself. It is emptied first
    // because files left there would upset the file count at the end.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Velloran/logs");
    QDir(folder).removeRecursively();
    for (const char* run : {"first run", "second run", "third run"}) {
        // Destroyed at the end of each pass, which stops the log, so that every pass stands for a
        // separate run of the program.
        const CapturedMessages messages;
        startLogging();
        // The second message of the pass: startLogging() has already logged the line with the
        // version.
        qInfo("%s", run);
        // Every line also reached the handler installed before.
        ASSERT_EQ(messages.count(), 2u) << run;
        const QRegularExpression started(QStringLiteral("^") + startedText() + QStringLiteral("$"));
        EXPECT_TRUE(started.match(messages.texts()[0]).hasMatch())
            << messages.texts()[0].toStdString();
        EXPECT_EQ(messages.texts()[1], QString::fromLatin1(run));
    }
    // After three runs the second one is the previous log and the third the current one. Nothing
    // of the first run is left, which the count of two files below confirms.
    const QStringList previous = fileLines(folder + QStringLiteral("/Velloran.previous.log"));
    const QStringList current = fileLines(folder + QStringLiteral("/Velloran.log"));
    ASSERT_EQ(previous.size(), 2);
    ASSERT_EQ(current.size(), 2);
    EXPECT_TRUE(startedLine().match(previous[0]).hasMatch()) << previous[0].toStdString();
    EXPECT_TRUE(lineOf(QStringLiteral("info: second run")).match(previous[1]).hasMatch());
    EXPECT_TRUE(startedLine().match(current[0]).hasMatch()) << current[0].toStdString();
    EXPECT_TRUE(lineOf(QStringLiteral("info: third run")).match(current[1]).hasMatch());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST(logFileTest, LinesNameTheLevelAndKeepTheTextAsItIs) {
    const QTemporaryDir folder;
    const CapturedMessages messages;
    ASSERT_TRUE(openLog(folder.path()));
    // The value 5 is none of Qt's message types; it has to come out under the general name
    // "message".
    const struct {
        QtMsgType type;
        const char* level;
    } levels[] = {{QtDebugMsg, "debug"}, {QtWarningMsg, "warning"}, {QtCriticalMsg, "critical"},
                  {QtFatalMsg, "fatal"}, {QtInfoMsg, "info"},       {QtMsgType(5), "message"}};
    // The percent signs and the %1 would change if the text were used as a format or as a template
    // for arg(). The two characters outside ASCII show that the file is written as UTF-8.
    const QString text = QStringLiteral("100%1 of %2 done, \u00fcber \u2713");
    const QMessageLogContext context;
    // Calls the handler directly: qFatal() would end the test program once the fatal message was
    // handled.
    for (const auto& level : levels)
        logMessage(level.type, context, text);
    stopLogging();

    const QStringList lines = fileLines(folder.filePath(QStringLiteral("Velloran.log")));
    ASSERT_EQ(lines.size(), qsizetype(std::size(levels)));
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        const QString expected = QString::fromLatin1(levels[i].level) + QStringLiteral(": ");
        EXPECT_TRUE(lines[i].endsWith(expected + text)) << lines[i].toStdString();
        EXPECT_TRUE(lineOf(QRegularExpression::escape(expected + text)).match(lines[i]).hasMatch())
            << lines[i].toStdString();
        // Local time, now.
        const QDateTime stamp = QDateTime::fromString(lines[i].left(23), Qt::ISODateWithMs);
        // The first 23 characters are the stamp: 10 for the date, the T and 12 for the time with
        // milliseconds. It names no zone and is therefore read as local time, so a stamp in UTC
        // would miss by the zone's offset.
        EXPECT_LT(std::abs(stamp.secsTo(QDateTime::currentDateTime())), 60)
            << lines[i].toStdString();
    }
    EXPECT_EQ(messages.count(), std::size(levels));
}

TEST(logFileTest, AFolderThatCannotBeMadeLeavesNoLogAndMessagesStillPass) {
    const QTemporaryDir scratch;
    // A plain file stands where a directory is needed, so neither that path nor one below it can
    // be made into a folder.
    QFile plain(scratch.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const char* folder : {"plain", "plain/Velloran/logs"}) {
        const CapturedMessages messages;
        EXPECT_FALSE(openLog(scratch.filePath(QString::fromLatin1(folder)))) << folder;
        qWarning("after %s", folder);
        qInfo("and again");
        EXPECT_EQ(messages.texts(),
                  (QStringList{QStringLiteral("after ") + QString::fromLatin1(folder),
                               QStringLiteral("and again")}));
        // qInstallMessageHandler() returns the handler it replaces, which shows that the failed
        // openLog() did not leave logMessage installed.
        EXPECT_NE(qInstallMessageHandler(nullptr), &logMessage) << folder;
    }
    // The failed attempts must not leave anything behind next to the plain file.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("plain")});
}

// A log file that complains while it is written, straight to the installed handler. (A qWarning
// raised inside a handler never comes back: Qt prints it to the standard error stream itself.)
class ComplainingFile : public QFile {
public:
    using QFile::QFile;

protected:
    // Enters logMessage() a second time on the same thread while the outer call is still writing
    // its line, then does the real write. A plain mutex held across the write and taken again here
    // would block forever.
    qint64 writeData(const char* data, qint64 size) override {
        logMessage(QtWarningMsg, QMessageLogContext(), QStringLiteral("device complaint"));
        return QFile::writeData(data, size);
    }
};

TEST(logFileTest, AMessageRaisedWhileWritingALineSkipsTheFileAndPassesOn) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("complaining.log"));
    auto file = std::make_unique<ComplainingFile>(path);
    ASSERT_TRUE(file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text));
    const CapturedMessages messages;
    openLogFile(std::move(file));

    // Logs from another thread so that this one can notice a deadlock by the time limit instead of
    // hanging itself.
    auto logged = std::async(std::launch::async, [] { qInfo("outer"); });
    if (logged.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "logging deadlocked on a message raised while writing a line\n");
        // Returning would hang as well, since a future from std::async waits for its thread when
        // it is destroyed. _Exit() ends the process without running destructors.
        std::_Exit(1);
    }
    stopLogging();
    // The complaint comes first because it is raised, and passed on, before the outer message has
    // finished with the file. It gets no line of its own there.
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("device complaint"), QStringLiteral("outer")}));
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lineOf(QStringLiteral("info: outer")).match(lines[0]).hasMatch());
}

TEST(logFileTest, ASecondLogReplacesTheFileWithoutChainingTheHandlerTwice) {
    const QTemporaryDir first;
    const QTemporaryDir second;
    const CapturedMessages messages;
    ASSERT_TRUE(openLog(first.path()));
    qInfo("one");
    // logMessage is already the installed handler here. If the log took it for the previous one, a
    // message would come back to the log instead of going on once; the exact list of texts below
    // rules that out.
    ASSERT_TRUE(openLog(second.path()));
    qInfo("two");
    stopLogging();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(fileLines(first.filePath(QStringLiteral("Velloran.log"))).size(), 1);
    EXPECT_EQ(fileLines(second.filePath(QStringLiteral("Velloran.log"))).size(), 1);
    // With the log stopped, a message still reaches the earlier handler but adds no line to the
    // file.
    qInfo("after");
    EXPECT_EQ(messages.count(), 3u);
    EXPECT_EQ(fileLines(second.filePath(QStringLiteral("Velloran.log"))).size(), 1);
}

} // namespace
} // namespace velloran::app
