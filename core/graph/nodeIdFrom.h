#pragma once

#include <string>

namespace velloran {

// One id part from any text: ASCII letters and digits lower-cased, every run of other bytes one
// "_", none at either end.
std::string nodeIdPart(const std::string& text);

// A proposed node id: the author's part ("my" when empty), ".", the label's part ("node" when
// empty). "Soft Frizz!" by "Your Name" gives "your_name.soft_frizz".
std::string nodeIdFrom(const std::string& label, const std::string& author);

} // namespace velloran
