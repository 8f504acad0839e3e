#pragma once

#include <string>
#include <string_view>

namespace velloran::app {

// The characters after the last '.', lower-cased (ASCII), when that dot lies after the last '/'
// or '\'; else empty ("old.scans/head" has none).
std::string lowerExtension(std::string_view path);

// The path up to and including its last '/' or '\'; empty when it has neither.
std::string directoryOf(std::string_view path);

// The part after the last '/' or '\'; the whole path when it has neither.
std::string fileNameOf(std::string_view path);

} // namespace velloran::app
