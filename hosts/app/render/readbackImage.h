#pragma once

#include <QImage>

struct QRhiReadbackResult;

namespace velloran::app {

// The read-back texture as an image that owns its pixels, row 0 at the top of the view: rows
// are mirrored when yUp (the back end's framebuffer has y up). ARGB32 for BGRA8 data, RGBA8888
// otherwise. Null when the size is empty or the data holds fewer than 4 x width x height bytes.
QImage readbackImage(const QRhiReadbackResult& result, bool yUp);
// The same as an RGB32 image, alpha dropped: the format a raster window paints without
// converting. RGBA8 and BGRA8 data only.
QImage opaqueReadbackImage(const QRhiReadbackResult& result, bool yUp);

} // namespace velloran::app
