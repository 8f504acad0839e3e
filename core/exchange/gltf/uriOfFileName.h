#pragma once

#include <string>

namespace velloran {

// A file name as a relative URI reference: every byte other than A-Z, a-z, 0-9, "-", ".", "_"
// and "~" percent-encoded in upper-case hex, so "my hero.bin" gives "my%20hero.bin".
std::string uriOfFileName(const std::string& name);

} // namespace velloran
