#pragma once

#include <QtGui/private/qrhi_p.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace velloran::app {

struct Surface;

// The GPU side of one shaded surface. It owns its buffers and binding sets; its maps belong to
// the resource set's texture cache. Binding sets go before the buffers they bind.
struct SurfaceRecord {
    std::shared_ptr<const Surface> surface;
    uint64_t revision = 0;  // of the surface the buffers were built from
    std::string textureKey; // the six map paths joined with "|"
    std::unique_ptr<QRhiBuffer> vertexBuffer;
    std::unique_ptr<QRhiBuffer> indexBuffer;
    std::unique_ptr<QRhiBuffer> materialBuffer; // the 224-byte material block
    int32_t indexCount = 0;                     // 0 when the buffers were not made
    std::unique_ptr<QRhiShaderResourceBindings> mainBindings;
    std::array<std::unique_ptr<QRhiShaderResourceBindings>, 5> domDepthBindings;
    std::array<std::unique_ptr<QRhiShaderResourceBindings>, 5> domFrontBindings;
    std::array<std::unique_ptr<QRhiShaderResourceBindings>, 3> shadowBindings;
    QRhiTexture* albedoMap = nullptr;
    QRhiTexture* normalMap = nullptr;
    QRhiTexture* maskMap = nullptr;
    // Bit 0 an albedo map, 1 a normal map; with a mask, 2 to 5 the roughness, metallic,
    // occlusion and specular maps the material names.
    uint8_t textureFlags = 0;
};

} // namespace velloran::app
