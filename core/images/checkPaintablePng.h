#pragma once

#include <string>

namespace velloran {

// Throws std::runtime_error "<path> is not a PNG, and painting writes PNG: ..." unless the file
// name's extension is ".png" in any case. The file name follows the last slash or backslash and
// ends before a colon (a stream name); a leading dot starts no extension.
void checkPaintablePng(const std::string& path);

} // namespace velloran
