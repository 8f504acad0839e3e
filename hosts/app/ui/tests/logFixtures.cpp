/*
 * Records message texts in one list shared by the whole program, under a mutex because any thread
 * may log. Only one CapturedMessages may live at a time: a second would clear the list, and the
 * end of either removes the handler.
 */
#include "logFixtures.h"

#include "app/ui/logFile.h"

#include <QFile>

#include <mutex>

namespace velloran::app {
namespace {

std::mutex capturedMutex;
QStringList captured;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(capturedMutex);
    captured.append(text);
}

} // namespace

CapturedMessages::CapturedMessages() {
    {
        std::lock_guard lock(capturedMutex);
        captured.clear();
    }
    qInstallMessageHandler(captureMessage);
}

CapturedMessages::~CapturedMessages() {
    stopLogging();
    qInstallMessageHandler(nullptr);
}

QStringList CapturedMessages::texts() const {
    std::lock_guard lock(capturedMutex);
    return captured;
}

std::size_t CapturedMessages::count() const {
    std::lock_guard lock(capturedMutex);
    return std::size_t(captured.size());
}

QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A final line end leaves one empty piece after the split. Only that one is dropped, so other
    // blank lines still count.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace velloran::app
