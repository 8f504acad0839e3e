#pragma once

#include "guides/GuideHierarchy.h"

#include <optional>
#include <string>

namespace velloran::detail {

// The two ways readGuideHierarchy reads a non-blank text. The fast one gives nothing on any
// problem; the slow one throws the underlying error, without the "invalid guide data: " prefix.
std::optional<GuideHierarchy> readGuideDataFast(const std::string& text);
GuideHierarchy readGuideDataSlow(const std::string& text);

} // namespace velloran::detail
