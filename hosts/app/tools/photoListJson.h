#pragma once

#include "app/tools/PhotoList.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>

namespace velloran::app {

// The stored photo list read through the JSON library's document: the reader of record, which
// words every problem; readPhotoList gives the same faster.
PhotoListRead readPhotoListDocument(const std::string& text);
// Adds entry `index` of a stored list to `read`: a photo, or a kept entry that is none, and the
// entry's problem text if it needed one.
void addPhotoListEntry(PhotoListRead& read, const nlohmann::json& entry, std::size_t index);

} // namespace velloran::app
