#pragma once

#include <QString>

#include <optional>

namespace velloran::app {

// The viewport tool of "camera" (0), "brush" (1) or "select" (2), in any case; none otherwise.
std::optional<int> toolModeOfWord(const QString& word);

} // namespace velloran::app
