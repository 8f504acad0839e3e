#pragma once

#include <string>
#include <vector>

namespace velloran::detail {

// The texts in order with the separator between each two.
std::string joinTexts(const std::vector<std::string>& texts, const std::string& separator);

} // namespace velloran::detail
