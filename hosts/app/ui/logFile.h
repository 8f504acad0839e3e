#pragma once

#include <QtGlobal>

#include <memory>

class QFile;
class QString;
class QMessageLogContext;

namespace velloran::app {

// The log of an interactive run: every Qt message is appended to "Velloran.log" in the user's
// data folder (under "/Velloran/logs") as one flushed UTF-8 line, and still reaches the handler
// that was installed before. Any failure leaves the run without a log, silently.
void startLogging();

// Keeps the previous run's "Velloran.log" of the folder as "Velloran.previous.log" and logs to a
// fresh "Velloran.log" there; false (and no log) when the folder or the file cannot be made.
bool openLog(const QString& folder);

// Logs to the file, which is open for writing; the message handler is installed on the first
// call and kept by later ones, which only replace the file.
void openLogFile(std::unique_ptr<QFile> file);

// Closes the log and reinstalls the handler it replaced.
void stopLogging();

// The message handler: "<local ISO time with ms> <level>: <text>", then the previous handler.
void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

} // namespace velloran::app
