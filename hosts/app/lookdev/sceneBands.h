#pragma once

namespace velloran::app {

// The rows of each band when a refine sample's background and surfaces are drawn over several
// frames on a CPU rasteriser, so that no frame shades the whole picture: whole multiples of 64
// rows (llvmpipe's tile) holding about sceneBandPixels pixels, 64 at least, or the whole
// `height` when one band holds it. `width` and `height` below 1 count as 1.
int sceneBandRows(int width, int height);

inline constexpr int sceneBandPixels = 1 << 18;

} // namespace velloran::app
