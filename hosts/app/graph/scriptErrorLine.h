#pragma once

#include <QString>

class QPlainTextEdit;

namespace velloran::app {

// Marks the script line an error text names ("line N, column ..."): one full-width selection of
// that line in the graph error colour at alpha 60. Any other text, or a line the script does not
// have, clears the mark.
void markScriptErrorLine(QPlainTextEdit& code, const QString& error);

} // namespace velloran::app
