#pragma once

#include <QString>

namespace velloran::app {

// The message with " (<path>)" after it unless it names the path already: a reader's message
// names its file or not, and a report names it once.
QString withPathNamed(const QString& message, const QString& path);

} // namespace velloran::app
