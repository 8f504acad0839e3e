#pragma once

#include <memory>

class QRhi;

namespace velloran::app {

// A QRhi for drawing without a window, from VELLORAN_APP_RHI (lower-cased, not trimmed): unset,
// empty, "opengl" or "gl" make OpenGL, and so do "d3d11", "direct3d11", "d3d12" and
// "direct3d12" after drawnApi's warning; any other name, or an OpenGL QRhi that cannot be
// made, gives the Null back end, which draws nothing. OpenGL asks for GPU timings and draws on
// one offscreen surface shared by every call. Returns null only if even Null cannot be made.
std::unique_ptr<QRhi> createOffscreenRhi();
// Makes that surface now: it must be made on the application's thread, and a QRhi made later
// on another thread draws on it.
void prepareOffscreenSurface();

} // namespace velloran::app
