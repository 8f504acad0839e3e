#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace velloran::app {

// Where a command-line run prints: results and reports to the standard output stream, messages
// to the standard error stream, each as one line "Velloran: " + text, in the local 8-bit
// encoding. Tests pass sinks of their own.
class RunOutput {
public:
    using Sink = std::function<void(const QByteArray&)>;

    // The process's streams, each flushed after every write.
    RunOutput();
    RunOutput(Sink results, Sink messages);

    void result(const QString& text) const;
    void message(const QString& text) const;
    // The text as it is, to the results stream.
    void plain(const QString& text) const;

private:
    Sink results_;
    Sink messages_;
};

} // namespace velloran::app
