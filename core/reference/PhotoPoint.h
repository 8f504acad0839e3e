#pragma once

namespace velloran {

// A point on a photo in pixels of the full photo: origin at the top-left corner, x right, y down.
struct PhotoPoint {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const PhotoPoint&, const PhotoPoint&) = default;
};

} // namespace velloran
