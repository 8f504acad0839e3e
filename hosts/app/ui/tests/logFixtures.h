#pragma once

#include "qtPrinters.h"

#include <QString>
#include <QStringList>

#include <cstddef>

namespace velloran::app {

// Installs a handler that records every message (from any thread) while it lives: the handler
// the log passes messages on to. Stops the log and puts Qt's default handler back at the end.
class CapturedMessages {
public:
    CapturedMessages();
    ~CapturedMessages();
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    QStringList texts() const;
    std::size_t count() const;
};

// The lines of a text file without their line ends; empty when it cannot be read.
QStringList fileLines(const QString& path);

} // namespace velloran::app
