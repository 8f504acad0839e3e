#pragma once

#include "brush/ToolView.h"

namespace velloran::app {

struct OrbitCamera;

// The view brushes work in for the camera in a view of width x height pixels: projection (with
// OpenGL's clip space, whatever the back end) times view. A view without a size gives the
// all-zero ToolView.
ToolView viewProjection(const OrbitCamera& camera, int width, int height);

} // namespace velloran::app
