#pragma once

class QImage;
class QString;

namespace velloran::app {

// Writes the image whole, in the format its path's suffix names (in any case), into a temporary
// beside the file, which then replaces the file in one step. False when the suffix names no
// format Qt writes or the image cannot be encoded or written: the file the path names is then
// as it was, and no temporary is left.
bool saveImageReplacing(const QImage& image, const QString& path);

} // namespace velloran::app
