#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace velloran::app {

// The value's compact JSON text, cut to its first 57 characters and "..." when longer than 60.
QString jsonPreview(const nlohmann::json& value);

} // namespace velloran::app
