#pragma once

#include "reference/PhotoAnnotations.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran::detail {

class JsonCursor;

// Appends the text of ReferencePhotoState::toJson, for callers that embed the annotations in a
// larger document.
void appendPhotoAnnotationsJson(std::string& out, const PhotoAnnotations& annotations);

// Reads the annotations at the cursor as photoAnnotationsFromJson reads the same value, without
// a document. False, with the cursor anywhere, where the value needs that full reader: a problem
// to word, a rare form it reads (duplicate keys, true as a coordinate) or no JSON at all.
bool readPhotoAnnotations(JsonCursor& cursor, PhotoAnnotations& annotations);

// The annotations of a JSON value, as ReferencePhotoState::fromJson reads its text. Throws
// std::invalid_argument beginning "reference photo state: " and builds nothing partial.
PhotoAnnotations photoAnnotationsFromJson(const nlohmann::json& value);

} // namespace velloran::detail
