#pragma once

#include "app/lookdev/renderer/LookdevResources.h"

#include <QImage>
#include <QtGui/private/qrhi_p.h>

#include <cstdint>
#include <string>

namespace velloran::app {

struct SurfaceMaterial;

// The image of a texture file in the format the file gives; a null image, after the warning
// "Velloran: cannot read the texture <path>", when it cannot be read.
QImage readTextureImage(const std::string& path);

// Texture files readTextureImage has opened in this process: tests see that a cache answered.
uint64_t textureFilesRead();

// "mask|" and the roughness, metallic, occlusion and specular map paths joined with "|".
std::string maskKey(const SurfaceMaterial& material);

// The RGBA8 texture packing the material's roughness (R), metallic (G), occlusion (B) and
// specular (A) maps, the red of each stretched to the largest width and height among them
// (within the device's limit); absent or unreadable maps give 255. Made once per set of paths
// and kept in the cache, a failure as null; null when the material names no such map.
QRhiTexture* maskTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch, LookdevTextureCache& cache,
                         const SurfaceMaterial& material);

} // namespace velloran::app
