#pragma once

#include <QString>

namespace velloran::app {

// The path with a zero-width space after each separator: a word-wrapped label breaks a long
// path there instead of running past its edge.
QString wrappablePath(const QString& path);

} // namespace velloran::app
