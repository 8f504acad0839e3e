#pragma once

#include "app/tools/PhotoList.h"

#include <string>

namespace velloran::detail {
class JsonCursor;
}

namespace velloran::app {

// The stored photo list's entries written and read as text, without a JSON document: a list of
// many photos holds tens of thousands of coordinates.

// Appends the compact entry of a photo, keys sorted: "camera" (null unless lined up), "height",
// "image", "mask" (null when none), "name", "state", "width".
void appendPhotoEntryText(std::string& out, const PhotoRecord& photo);
// Appends cameraToJson(camera) as compact text.
void appendCameraText(std::string& out, const PhotoCamera& camera);

// Reads the entry at the cursor into `photo` as the list's full reader reads the same entry.
// False, with the cursor anywhere, where the entry needs that reader: anything it would report
// as a problem, a rare form it reads, or no JSON at all.
bool readPhotoEntryText(velloran::detail::JsonCursor& cursor, PhotoRecord& photo);

} // namespace velloran::app
