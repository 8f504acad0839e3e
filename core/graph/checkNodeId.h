#pragma once

#include <string>

namespace velloran {

// Why the text is no node id (two or more dotted parts of a-z, 0-9, "_" and "-"); the empty text
// for a good id. Capitals are refused, not lower-cased.
std::string checkNodeId(const std::string& id);

} // namespace velloran
