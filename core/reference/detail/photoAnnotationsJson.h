#pragma once

#include "reference/PhotoAnnotations.h"

#include <nlohmann/json_fwd.hpp>

namespace velloran::detail {

// The JSON value whose compact text is ReferencePhotoState::toJson, for callers that embed the
// annotations in a larger document without writing and parsing them again.
nlohmann::json photoAnnotationsToJson(const PhotoAnnotations& annotations);
// The annotations of such a value, as ReferencePhotoState::fromJson reads its text. Throws
// std::invalid_argument beginning "reference photo state: " and builds nothing partial.
PhotoAnnotations photoAnnotationsFromJson(const nlohmann::json& value);

} // namespace velloran::detail
