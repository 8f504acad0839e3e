#pragma once

#include "graph/NodeLibrary.h"

#include <string>

namespace velloran {

// The listing entry of one node file: its header fields, its normalised definition, and its
// kind. Never throws for a bad file: a read or check failure lands in `error`, the header still
// read from the raw text when that is a JSON object.
LibraryNode readNodeFileHeader(const std::string& path);

} // namespace velloran
