#pragma once

#include <string>

namespace velloran {

// The node file text (indented by 2 spaces) a new script node starts from: the trimmed label
// ("My Script" when blank), an id from label and author, one length param "amount" and a
// script pushing each strand out along the scalp normal, more toward the tip.
std::string scriptNodeTemplate(const std::string& label, const std::string& author);

} // namespace velloran
