#pragma once

#include <functional>
#include <string>

namespace velloran {

// Turns an expanded path reference into a resolved path; the empty text means no answer.
using PathResolver = std::function<std::string(const std::string&)>;

} // namespace velloran
