#pragma once

#include <string>

namespace velloran {

// The text under which two spellings of one groom file compare equal: the weakly canonical
// path (symlinks, "." and ".." resolved), else its lexically normal form. Case and slash
// direction are kept, since on most systems they name other files.
std::string referenceKey(const std::string& path);

} // namespace velloran
