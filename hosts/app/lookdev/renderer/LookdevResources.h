#pragma once

#include "app/lookdev/renderer/SurfaceRecord.h"

#include <QSize>
#include <QtGui/private/qrhi_p.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app {

// Members of each record are destroyed in reverse: render targets before their passes,
// passes before the textures and buffers they were made of.

// One deep opacity map: the front depth from the map's view and four opacity layers behind it.
struct DeepOpacityTarget {
    std::unique_ptr<QRhiTexture> depth;  // R32F
    std::unique_ptr<QRhiTexture> layers; // RGBA16F
    std::unique_ptr<QRhiRenderBuffer> depthStencil;
    std::unique_ptr<QRhiRenderPassDescriptor> depthPass;
    std::unique_ptr<QRhiRenderPassDescriptor> layersPass;
    std::unique_ptr<QRhiTextureRenderTarget> depthTarget;
    // The same, keeping what they hold (OpenGL only): a map's later slices draw over its first.
    std::unique_ptr<QRhiTextureRenderTarget> depthKeptTarget;
    std::unique_ptr<QRhiTextureRenderTarget> layersKeptTarget;
    std::unique_ptr<QRhiTextureRenderTarget> layersTarget;
    int size = 0; // edge of the textures
};

// One shadow map, drawn with the depth-stencil buffer the three share.
struct ShadowTarget {
    std::unique_ptr<QRhiTexture> map; // R32F
    std::unique_ptr<QRhiRenderPassDescriptor> pass;
    std::unique_ptr<QRhiTextureRenderTarget> target;
};

// Textures read from files or packed from them, by cache key; null where that failed, so that
// nothing is read twice.
using LookdevTextureCache = std::map<std::string, std::unique_ptr<QRhiTexture>>;

// Every GPU object of the look-dev path, made with `rhi`. Replacing the set destroys them all.
struct LookdevResources {
    QRhi* rhi = nullptr; // not owned
    // The back end flips render-target lookups: y up in clip space, down in the framebuffer.
    bool flipY = false;

    std::unique_ptr<QRhiSampler> sLinear;
    std::unique_ptr<QRhiSampler> sNearest;
    std::unique_ptr<QRhiSampler> sMipRepeat;
    std::unique_ptr<QRhiSampler> sMipClamp;

    std::unique_ptr<QRhiTexture> envPrefiltered;     // RGBA32F 128 x 64, mipmapped
    std::unique_ptr<QRhiTexture> environmentMap;     // RGBA32F 128 x 64
    std::unique_ptr<QRhiTexture> hairVolumeFallback; // R32F 1 x 1 x 1

    // The shared lookup textures, made once per set.
    std::unique_ptr<QRhiTexture> brdfLut;       // RGBA32F 64 x 64
    std::unique_ptr<QRhiTexture> skinLut;       // RGBA32F 128 x 64
    std::unique_ptr<QRhiTexture> defaultDetail; // RGBA8 skin detail normals, mipmapped
    std::unique_ptr<QRhiTexture> defaultAlbedo; // 1 x 1 white
    std::unique_ptr<QRhiTexture> defaultNormal; // 1 x 1 flat normal

    // The hair, RGBA32F 4096 texels wide: two point texels per point (where a GPU preview
    // writes strand points), three per strand and one colour texel per point (1 x 1 zeros
    // without colours).
    std::unique_ptr<QRhiTexture> pointsTexture;
    std::unique_ptr<QRhiTexture> strandsTexture;
    std::unique_ptr<QRhiTexture> pointColorsTexture;
    std::unique_ptr<QRhiBuffer> stripIndexBuffer; // restart 0xFFFFFFFF
    std::unique_ptr<QRhiBuffer> triangleIndexBuffer;
    int32_t hairIndexCount = 0; // of the index buffer in use
    bool hairStrips = false;    // drawn as strips from stripIndexBuffer, else as triangles
    // Where a refine sample's hair draw may be cut into slices (hairDrawCuts).
    std::vector<uint32_t> hairCuts;
    // The widest point width the point texture holds; infinite where unknown (a GPU preview
    // wrote the points).
    float widestHair = std::numeric_limits<float>::infinity();
    // One shaded colour per point (RGBA16F, 4096 wide); the pass is made once and kept.
    std::unique_ptr<QRhiTexture> pointShadeTexture;
    std::unique_ptr<QRhiRenderPassDescriptor> pointShadePass;
    std::unique_ptr<QRhiTextureRenderTarget> pointShadeTarget;

    std::unique_ptr<QRhiBuffer> frameBuffer;
    // 0 the camera, 1 to 4 deep opacity maps 0 to 3, 7 to 9 the shadow maps; 5, 6 and 10 camera
    // views of their own index.
    std::array<std::unique_ptr<QRhiBuffer>, 11> viewBuffers;
    std::unique_ptr<QRhiBuffer> accumBlitBuffer;
    std::unique_ptr<QRhiBuffer> blitBuffer;
    std::array<std::unique_ptr<QRhiBuffer>, 2> sssBuffers;
    std::unique_ptr<QRhiBuffer> sssBlitBuffer;

    std::array<DeepOpacityTarget, 5> domTargets;

    std::unique_ptr<QRhiRenderBuffer> shadowDepthStencil; // 2048 x 2048
    std::array<ShadowTarget, 3> shadowTargets;

    // Screen-size targets. The passes are made once and kept for every re-made target, so that
    // pipelines made against them survive a resize.
    std::unique_ptr<QRhiTexture> sssIrradiance;
    std::unique_ptr<QRhiTexture> sssDepth;
    std::unique_ptr<QRhiTexture> sssBlurTemp;
    std::unique_ptr<QRhiTexture> sssBlurred;
    std::unique_ptr<QRhiRenderBuffer> sssDepthStencil;
    std::unique_ptr<QRhiRenderPassDescriptor> sssPass;
    std::unique_ptr<QRhiRenderPassDescriptor> sssBlurPass;
    std::unique_ptr<QRhiTextureRenderTarget> sssTarget;
    std::array<std::unique_ptr<QRhiTextureRenderTarget>, 2> sssBlurTargets;

    // RGBA16F, resolved into sceneColor; a render buffer, which every back end can draw into
    // with several samples. Absent with one sample.
    std::unique_ptr<QRhiRenderBuffer> sceneColorMs;
    std::unique_ptr<QRhiTexture> sceneColor;
    std::array<std::unique_ptr<QRhiTexture>, 2> accum;
    std::unique_ptr<QRhiRenderBuffer> sceneDepthStencil;
    std::unique_ptr<QRhiRenderPassDescriptor> scenePass;
    std::unique_ptr<QRhiRenderPassDescriptor> accumPass;
    std::unique_ptr<QRhiTextureRenderTarget> sceneTarget;
    // The scene target without its clears, for the later slices of a refine sample's hair.
    std::unique_ptr<QRhiRenderPassDescriptor> sceneKeepPass;
    std::unique_ptr<QRhiTextureRenderTarget> sceneKeepTarget;
    std::array<std::unique_ptr<QRhiTextureRenderTarget>, 2> accumTargets;

    QSize size{-1, -1}; // of the screen targets
    int sampleCount = 1;
    int32_t accumIndex = 0;   // the accumulation image holding the running mean
    int32_t resultIndex = -1; // the tonemap set drawResult shows: sceneColor, accum 0 or 1; -1 none

    // The compute visibility path: screen objects follow the screen size, the lod buffer only
    // grows, the volumes follow the voxel grid.
    std::unique_ptr<QRhiSampler> volumeSampler;
    std::array<std::unique_ptr<QRhiBuffer>, 2> visBuffers;  // raster passes; 1 also shades
    std::array<std::unique_ptr<QRhiBuffer>, 5> gridBuffers; // voxels and density, 4 volumes
    std::array<std::unique_ptr<QRhiBuffer>, 2> fillBuffers; // clear pixels, clear voxels
    std::unique_ptr<QRhiBuffer> pixelBuffer;                // 16 bytes per screen pixel
    std::unique_ptr<QRhiBuffer> lodBuffer;                  // one float per strand
    std::unique_ptr<QRhiBuffer> voxelBuffer;                // one count per voxel
    std::unique_ptr<QRhiTexture> hairImage;                 // RGBA16F, premultiplied
    std::unique_ptr<QRhiTexture> surfaceDepth;              // R32F
    std::unique_ptr<QRhiRenderBuffer> surfaceDepthStencil;
    std::unique_ptr<QRhiRenderPassDescriptor> surfaceDepthPass;
    std::unique_ptr<QRhiTextureRenderTarget> surfaceDepthTarget;
    std::unique_ptr<QRhiTexture> densityVolume; // R32F, 3D
    std::array<std::unique_ptr<QRhiTexture>, 4> hairVolumes;
    std::unique_ptr<QRhiRenderPassDescriptor> compositePass;
    std::unique_ptr<QRhiTextureRenderTarget> compositeTarget; // onto sceneColor, kept
    QSize pixelSize;                                          // of the screen objects
    uint64_t lodCount = 0;
    std::array<int32_t, 3> gridDims{0, 0, 0};
    uint64_t sceneColorId = 0;
    std::array<uint64_t, 18> bindingKey{};
    bool visibilityReady = false;

    LookdevTextureCache textureCache;
    // One per surface of the last upload, in order; they borrow the cache's textures.
    std::vector<std::unique_ptr<SurfaceRecord>> surfaceRecords;

    // The binding sets and pipelines, last so that they go before what they bind.
    using Bindings = std::unique_ptr<QRhiShaderResourceBindings>;
    using Pipeline = std::unique_ptr<QRhiGraphicsPipeline>;
    Bindings hairBindings; // view 0
    Bindings hairBindingsView5;
    Bindings hairBindingsView6;
    Bindings pointShadeBindings; // view 10
    Bindings gouraudBindings;    // view 5
    Bindings gouraudBindingsView6;
    std::array<Bindings, 5> hairDepthBindings;
    std::array<Bindings, 5> hairDomBindings;
    Bindings surfaceBindings; // for no surface; pipelines are made with these
    Bindings surfaceDepthBindings;
    Bindings surfaceDomBindings;
    Bindings backgroundBindings;
    std::array<Bindings, 2> sssBlurBindings; // horizontal, vertical
    std::array<Bindings, 2> accumBindings;   // reading accumulation image 1, 0
    std::array<Bindings, 3> tonemapBindings; // sceneColor, accumulation image 0, 1
    Pipeline hairPipeline;
    Pipeline hairOverPipeline;
    Pipeline hairDepthPipeline;
    Pipeline hairDomPipeline;
    Pipeline pointShadePipeline;
    Pipeline gouraudPipeline;
    Pipeline gouraudOverPipeline;
    // It and backgroundPipeline take a scissor: every draw through them sets one.
    Pipeline surfacePipeline;
    Pipeline surfaceDepthPipeline;
    Pipeline surfaceDomPipeline;
    Pipeline sssPipeline;
    Pipeline backgroundPipeline;
    Pipeline accumulatePipeline;
    Pipeline sssBlurPipeline;
    Pipeline tonemapPipeline;
    Bindings clearPixelBindings;
    Bindings clearVoxelBindings;
    std::array<Bindings, 2> rasterBindings;
    Bindings shadeBindings;
    Bindings voxelizeBindings;
    Bindings densityBindings;
    std::array<Bindings, 4> volumeBindings;
    Bindings compositeBindings;
    std::unique_ptr<QRhiComputePipeline> clearPipeline;
    std::unique_ptr<QRhiComputePipeline> rasterPipeline;
    std::unique_ptr<QRhiComputePipeline> shadePipeline;
    std::unique_ptr<QRhiComputePipeline> voxelizePipeline;
    std::unique_ptr<QRhiComputePipeline> densityPipeline;
    std::unique_ptr<QRhiComputePipeline> volumePipeline;
    Pipeline compositePipeline;

    // The final target's pass format and sample count the hair and tonemap pipelines were made
    // for; GL gives no format, so there only the sample count tells targets apart.
    QVector<quint32> pipelinePassFormat;
    int pipelineSampleCount = 0;
};

} // namespace velloran::app
