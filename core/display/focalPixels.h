#pragma once

namespace velloran {

// The focal length in pixels of a view: 0.5 x cot(fovY / 2) x the viewport height in pixels.
constexpr float focalPixels(float cotHalfFov, float viewportHeight) {
    return 0.5f * cotHalfFov * viewportHeight;
}

} // namespace velloran
