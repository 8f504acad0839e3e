#pragma once

namespace velloran::app {

class BrushSession;
struct OrbitCamera;

// Brushing in the camera's view of width x height pixels, turning about its target.
void setBrushView(BrushSession& session, const OrbitCamera& camera, int width, int height);

} // namespace velloran::app
