#pragma once

#include <QImage>

struct QRhiReadbackResult;

namespace velloran::app {

// The read-back texture as an image that owns its pixels, row 0 at the top of the view: rows
// are mirrored when yUp (the back end's framebuffer has y up). ARGB32 for BGRA8 data, RGBA8888
// otherwise. Null when the size is empty or the data holds fewer than 4 x width x height bytes.
QImage readbackImage(const QRhiReadbackResult& result, bool yUp);
// The same into `image` as RGB32, alpha dropped: the format a raster window paints without
// converting. An image of that size and format keeps its pixels' memory (fresh memory for every
// frame cost 3 ms of page faults at 1440 x 900); a null image for data readbackImage refuses.
// RGBA8 and BGRA8 data only.
void copyOpaqueReadback(const QRhiReadbackResult& result, bool yUp, QImage& image);

} // namespace velloran::app
