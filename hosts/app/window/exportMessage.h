#pragma once

#include "app/document/ExportResult.h"

#include <QString>

namespace velloran::app {

// The one line an export ends with: "Wrote <summary> in <seconds> s: <path>", or "Stopped
// after ..." for a stopped one. The summary counts the files for the maps target, the cards
// for the cards, else the frames and the strands of the last one.
QString exportMessage(int target, const ExportResult& result, double seconds, const QString& path);

} // namespace velloran::app
