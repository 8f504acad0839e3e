#pragma once

#include "strands/Vec3f.h"

#include <optional>
#include <string>

class QImage;

namespace velloran::app {

// The linear mean colour of an albedo map's texels, each decoded from sRGB as look-dev decodes
// it, over the texels a cutout keeps (alpha at least alphaCutoff; all of them at 0): the colour
// a surface drawn without its texture shows of it. None for a null image or where the cutout
// keeps no texel.
std::optional<Vec3f> albedoMapMean(const QImage& image, float alphaCutoff);

// The same of the image file at `path`; none where it cannot be read. Reads on the calling
// thread.
std::optional<Vec3f> albedoMapMean(const std::string& path, float alphaCutoff);

} // namespace velloran::app
