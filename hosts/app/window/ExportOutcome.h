#pragma once

#include "app/document/ExportResult.h"

#include <QElapsedTimer>
#include <QString>

namespace velloran::app {

// How an export ended: what it wrote, or why it failed, and the time since it started.
struct ExportOutcome {
    ExportResult result;
    // Empty when the export ran to its end or was stopped.
    QString error;
    QElapsedTimer clock;
};

} // namespace velloran::app
