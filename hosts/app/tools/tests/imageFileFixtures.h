#pragma once

#include <QByteArray>
#include <QString>

namespace velloran::app::toolstest {

// The program's decoder's message for the file; fails the test when it decodes.
QString decoderMessage(const QString& path);
// Writes the bytes as the whole file; false when it cannot.
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace velloran::app::toolstest
