/*
 * Hands the brush session the camera's view-projection matrix for this pixel size, its target and
 * the size itself.
 */
#include "app/viewport/setBrushView.h"

#include "app/render/CameraToolView.h"
#include "app/render/OrbitCamera.h"
#include "app/strokes/BrushSession.h"

namespace velloran::app {

void setBrushView(BrushSession& session, const OrbitCamera& camera, int width, int height) {
    session.setView(viewProjection(camera, width, height), camera.target, width, height);
}

} // namespace velloran::app
