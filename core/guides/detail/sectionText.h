#pragma once

#include <cstdint>
#include <string_view>

namespace velloran::detail {

// Whether the text holds nothing but spaces, tabs, carriage returns and line feeds; the section
// readers read such text as an empty object.
bool isBlankSectionText(std::string_view text);

// For the section readers keyed by guide id (sculpt edits, correctives): a guide id read as the C
// library reads an unsigned decimal: leading white space and a sign taken, digits up to the first
// other character, a minus wrapping. Throws std::invalid_argument "invalid stoull argument" without
// digits and std::out_of_range "stoull argument out of range" beyond 64 bits.
uint64_t readGuideId(std::string_view name);

} // namespace velloran::detail
