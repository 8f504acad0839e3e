#include "app/ui/logFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QSysInfo>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

namespace velloran::app {
namespace {

// Serialises writing and flushing one line; also guards the device and the installation.
constinit std::mutex logMutex;
QFile* logDevice = nullptr;
bool handlerInstalled = false;
// Atomic: a nested call reads it while this thread holds the mutex.
std::atomic<QtMessageHandler> previousHandler = nullptr;

// Set while this thread writes a line: a warning raised by the write (a device complaint) comes
// back into the handler and must not wait for the mutex this thread holds.
thread_local bool writingLogLine = false;

QLatin1StringView levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return QLatin1StringView("debug");
    case QtWarningMsg:
        return QLatin1StringView("warning");
    case QtCriticalMsg:
        return QLatin1StringView("critical");
    case QtFatalMsg:
        return QLatin1StringView("fatal");
    case QtInfoMsg:
        return QLatin1StringView("info");
    }
    return QLatin1StringView("message");
}

// "2026-01-31T14:05:09.123": the local time now as Qt's ISO form with milliseconds writes it.
// Made here, as QDateTime looks the time zone file up again on every call, which took four
// times as long as writing the line; each thread converts to local time once a second.
struct LocalTimeStamp {
    static constexpr int size = 23;
    char text[size];
};

void putDigits(char* out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

const LocalTimeStamp& localTimeStampNow() {
    using namespace std::chrono;
    thread_local std::time_t stampedSecond = -1;
    thread_local LocalTimeStamp stamp{};
    const milliseconds sinceEpoch =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    const std::time_t second = std::time_t(sinceEpoch.count() / 1000);
    if (second != stampedSecond) {
        std::tm local{};
        localtime_r(&second, &local);
        std::memcpy(stamp.text, "0000-00-00T00:00:00.000", LocalTimeStamp::size);
        putDigits(stamp.text, local.tm_year + 1900, 4);
        putDigits(stamp.text + 5, local.tm_mon + 1, 2);
        putDigits(stamp.text + 8, local.tm_mday, 2);
        putDigits(stamp.text + 11, local.tm_hour, 2);
        putDigits(stamp.text + 14, local.tm_min, 2);
        putDigits(stamp.text + 17, local.tm_sec, 2);
        stampedSecond = second;
    }
    putDigits(stamp.text + 20, int(sinceEpoch.count() % 1000), 3);
    return stamp;
}

} // namespace

void startLogging() {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (location.isEmpty() || !openLog(location + QStringLiteral("/Velloran/logs")))
        return;
    qInfo("Velloran %s started (Qt %s, %s)", VELLORAN_VERSION, qVersion(),
          qPrintable(QSysInfo::prettyProductName()));
}

bool openLog(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    const QString current = folder + QStringLiteral("/Velloran.log");
    const QString previous = folder + QStringLiteral("/Velloran.previous.log");
    QFile::remove(previous);
    QFile::rename(current, previous);
    auto file = std::make_unique<QFile>(current);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    openLogFile(std::move(file));
    return true;
}

void openLogFile(std::unique_ptr<QFile> file) {
    std::unique_ptr<QFile> replaced;
    std::lock_guard lock(logMutex);
    replaced.reset(logDevice);
    logDevice = file.release();
    // Installed once: a second log must not chain this handler in front of itself.
    if (!handlerInstalled) {
        previousHandler = qInstallMessageHandler(logMessage);
        handlerInstalled = true;
    }
}

void stopLogging() {
    std::unique_ptr<QFile> closed;
    std::lock_guard lock(logMutex);
    closed.reset(logDevice);
    logDevice = nullptr;
    if (handlerInstalled) {
        qInstallMessageHandler(previousHandler.exchange(nullptr));
        handlerInstalled = false;
    }
}

void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!writingLogLine) {
        // "<time> <level>: <text>\n", the text as it is (a "%1" in it stays).
        const LocalTimeStamp& stamp = localTimeStampNow();
        const QLatin1StringView level = levelName(type);
        const QByteArray utf8 = text.toUtf8();
        QByteArray line;
        line.reserve(LocalTimeStamp::size + level.size() + utf8.size() + 4);
        line.append(stamp.text, LocalTimeStamp::size)
            .append(' ')
            .append(level.data(), level.size())
            .append(": ")
            .append(utf8)
            .append('\n');
        writingLogLine = true;
        {
            std::lock_guard lock(logMutex);
            if (logDevice) {
                logDevice->write(line);
                logDevice->flush();
            }
        }
        writingLogLine = false;
    }
    if (const QtMessageHandler previous = previousHandler)
        previous(type, context, text);
}

} // namespace velloran::app
