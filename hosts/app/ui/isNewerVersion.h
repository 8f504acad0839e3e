#pragma once

#include <QString>

namespace velloran::app {

// Whether the candidate is a newer version than current (compareVersions); false when either
// text is not a version.
bool isNewerVersion(const QString& candidate, const QString& current);

} // namespace velloran::app
