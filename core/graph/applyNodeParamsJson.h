#pragma once

#include <optional>
#include <string>

namespace velloran {

// Whether params authored for the reference groom size 20 change for a groom of this size: it
// is given, finite, above 0 and not within 0.000001 of 20 in ratio.
bool groomSizeRescalesParams(std::optional<double> groomSize);

// A new node's params text as compact JSON, keys in their given order (the empty text reads as
// {}). For a size that groomSizeRescalesParams accepts, the type's unset params with a unit and
// a numeric (or non-zero vector) default gain that default scaled by size / 20; given params are
// never scaled. Throws std::runtime_error "a node's params are a JSON object" for text that is
// not a JSON object.
std::string applyNodeParamsJson(const std::string& type, const std::string& params,
                                std::optional<double> groomSize);

} // namespace velloran
