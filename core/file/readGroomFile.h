#pragma once

#include "file/GroomFile.h"

#include <string>

namespace velloran {

// The groom file at the UTF-8 path. Throws GroomFileError "cannot read '<path>'" when it cannot
// be opened, else the messages of parseGroomFile with "'<path>'" in place of "the groom text"
// and "'<path>': " in front of the others.
GroomFile readGroomFile(const std::string& path);

// The groom of a .groom text whose file lies in `folder` (may be empty), which relative cache
// references are resolved against. Throws GroomFileError; nothing partial is returned. A text
// that is no groom as a whole reads "the groom text is empty", "the groom text is not a groom
// file (line L, column C: <what>)" or "the groom text was written by a newer Velloran (version
// N): ..."; a problem inside one begins "groom file" as a rule.
GroomFile parseGroomFile(const std::string& text, const std::string& folder);

} // namespace velloran
