#pragma once

#include "file/GroomFile.h"

#include <string>

namespace velloran {

// The groom file at the UTF-8 path. Throws GroomFileError "cannot read '<path>'" when it cannot
// be opened, else "<path>: " + the message of parseGroomFile.
GroomFile readGroomFile(const std::string& path);

// The groom of a .groom text whose file lies in `folder` (may be empty), which relative cache
// references are resolved against. Throws GroomFileError; nothing partial is returned.
GroomFile parseGroomFile(const std::string& text, const std::string& folder);

} // namespace velloran
