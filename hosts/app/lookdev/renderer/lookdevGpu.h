#pragma once

#include "app/lookdev/LookSettings.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVarLengthArray>
#include <QtGui/private/qrhi_p.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velloran::app {

struct LookdevResources;

// The small makers, recorders and heuristics every step of the look-dev renderer shares. They
// run on the thread that records the frame and keep no state of their own; what they make is
// owned by the caller's pointer, and replacing an object deletes the old one.

// The kinds of QRhi object whose create a test can make fail (no device fails on demand, and
// QRhi answers true even for a texture past its size limit).
enum class RhiObjectKind { texture, renderBuffer, renderTarget, buffer };

// Makes the create of the given kind fail once, after `skip` more of them have succeeded. For
// tests only; cleared by the failure it causes.
void failNextCreate(RhiObjectKind kind, int skip = 0);

// create() of the object, unless failNextCreate asked for a failure.
bool createRhiObject(QRhiTexture& texture);
bool createRhiObject(QRhiRenderBuffer& buffer);
bool createRhiObject(QRhiTextureRenderTarget& target);
bool createRhiObject(QRhiBuffer& buffer);

// A created texture; null when create fails.
std::unique_ptr<QRhiTexture> makeTexture(QRhi& rhi, QRhiTexture::Format format, QSize size,
                                         int sampleCount, QRhiTexture::Flags flags);

// A created render buffer; null when create fails.
std::unique_ptr<QRhiRenderBuffer> makeRenderBuffer(QRhi& rhi, QRhiRenderBuffer::Type type,
                                                   QSize size, int sampleCount);

// Keeps a buffer of at least `size` bytes (never shrinking one) and answers true; otherwise a
// new buffer replaces it and the answer is its create.
bool ensureBuffer(QRhi& rhi, std::unique_ptr<QRhiBuffer>& buffer, QRhiBuffer::Type type,
                  QRhiBuffer::UsageFlags usage, uint32_t size);

// A new immutable index buffer of the indices, uploaded on the batch; false and null when it
// cannot be made.
bool makeIndexBuffer(QRhi& rhi, QRhiResourceUpdateBatch& batch, std::unique_ptr<QRhiBuffer>& buffer,
                     const std::vector<uint32_t>& indices);

// A new RGBA32F width x height texture of the floats (4 per texel), uploaded on the batch;
// null when it cannot be made.
void uploadFloatTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                        std::unique_ptr<QRhiTexture>& texture, const std::vector<float>& texels,
                        int width, int height);

// A new RGBA8 texture of the image, with its mip chain generated when mipmapped; null when it
// cannot be made.
void uploadImageTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                        std::unique_ptr<QRhiTexture>& texture, const QImage& image, bool mipmapped);

// Writes hair texels (4 floats each) into a 4096-wide RGBA32F texture of whole rows, at least
// one, re-made with `flags` only when its row count changes. The whole rows are shared with the
// batch, not copied: `owner` keeps the floats alive until QRhi is done with them (after the frame
// on OpenGL). A last partial row is copied, and the texels past the data keep what the texture
// held. False, the texture untouched, when the rows exceed the device's largest texture; false
// and null when the texture cannot be made.
bool uploadHairTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                       std::unique_ptr<QRhiTexture>& texture, std::span<const float> data,
                       const std::shared_ptr<const void>& owner, QRhiTexture::Flags flags);

// A new R32F 3D texture of the dimensions for load and store; it stays even when its create
// fails, which is the answer.
bool makeVolumeTexture(QRhi& rhi, std::unique_ptr<QRhiTexture>& texture,
                       const std::array<int32_t, 3>& dims);

// A new compute pipeline of the look-dev pack `name` (read under `root`) and the bindings. An
// invalid pack answers false and leaves the pipeline alone; a failed create leaves it null.
bool makeComputePipeline(QRhi& rhi, std::unique_ptr<QRhiComputePipeline>& pipeline,
                         const QString& name, QRhiShaderResourceBindings* bindings,
                         const QString& root);

// The upload entries of a partial texture write: runs of texels taken in turn from `source`,
// whose first float is texel `sourceStart`, at the running texel `cursor`.
struct RowUploads {
    std::span<const float> source;
    uint64_t sourceStart = 0;
    uint64_t cursor = 0;
    QVarLengthArray<QRhiTextureUploadEntry, 3> entries;
};

// Appends the entry that writes the next width x height texels of the source at (x, y), and
// advances the cursor past them.
void appendRowUpload(RowUploads& uploads, int x, int y, int width, int height);

// Sets passViewport to the whole size (depth 0 to 1). The command buffer takes it with each
// pipeline bound: Vulkan reads the bound pipeline when a viewport is set, so none is set before.
void setViewportSize(QSize size, QRhiViewport& passViewport);

// Sets the pipeline, then the pass viewport, then the scissor when given (for a pipeline made
// with UsesScissor, which then needs one).
void bindPipeline(QRhiCommandBuffer& commands, QRhiGraphicsPipeline* pipeline,
                  const QRhiViewport& passViewport, const QRhiScissor* scissor = nullptr);

// Every hair ribbon of the set in one indexed draw through the pipeline: the strip indices
// (with primitive restart) or the triangle list, as the set draws hair. Answers the draws
// recorded (1).
int drawHairStrips(QRhiCommandBuffer& commands, const LookdevResources& set,
                   QRhiGraphicsPipeline* pipeline, QRhiShaderResourceBindings* bindings,
                   const QRhiViewport& passViewport);
// The same for the `count` indices from `first` of the hair's index buffer only.
int drawHairIndices(QRhiCommandBuffer& commands, const LookdevResources& set,
                    QRhiGraphicsPipeline* pipeline, QRhiShaderResourceBindings* bindings,
                    const QRhiViewport& passViewport, uint32_t first, uint32_t count);

// One indexed draw per surface record that has indices, vertices and a main binding set (with
// castersOnly, only those whose surface casts shadows). Variant -1 binds the main set; 0 to 4
// the deep opacity map's depth set with surfaceDepthPipeline and its front set otherwise; 7 to
// 9 the shadow map's set. Answers the draws recorded.
int drawSurfaces(QRhiCommandBuffer& commands, const LookdevResources& set,
                 QRhiGraphicsPipeline* pipeline, int variant, bool castersOnly,
                 const QRhiViewport& passViewport, const QRhiScissor* scissor = nullptr);

// One full-screen triangle (3 vertices, no vertex input) through the pipeline.
void drawFullScreen(QRhiCommandBuffer& commands, QRhiGraphicsPipeline* pipeline,
                    QRhiShaderResourceBindings* bindings, const QRhiViewport& passViewport,
                    const QRhiScissor* scissor = nullptr);

// One compute pass that takes the pending batch (which becomes null) and dispatches the
// pipeline once per binding set, each group count at least 1.
void runComputePass(QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch,
                    QRhiComputePipeline* pipeline,
                    std::span<QRhiShaderResourceBindings* const> bindings, uint32_t x, uint32_t y,
                    uint32_t z);

// The group counts of a two-dimensional dispatch.
struct DispatchGroups {
    uint32_t x = 1;
    uint32_t y = 1;
    friend bool operator==(const DispatchGroups&, const DispatchGroups&) = default;
};

// Enough groups of perGroup items for count items (at least one), in rows of at most 4096
// groups: back ends limit each dimension. The shaders skip the surplus of the last row.
DispatchGroups dispatchGrid(uint64_t count, uint32_t perGroup);

// Thread groups of 4 voxels along the axis (0, 1 or 2) of the grid.
uint32_t voxelGroups(const std::array<int32_t, 3>& voxelDims, int axis);

// The view block of deep opacity map `map`: light views 1 to 4 for maps 0 to 3, the camera
// (0) for any other.
int viewBufferFor(int map);

// Whether the light is on and casts shadows.
bool lightCastsShadows(const Light& light);

// Orders the brightest light first.
bool brighterLight(const Light& a, const Light& b);

// The first three enabled lights, in their order.
std::vector<Light> activeLights(const LightingSetup& lighting);

// The resolution scale (0.25 to 1, in steps of 0.05) that brings an interactive frame near
// 12 ms, from the measured average or, without one (0), estimated from the point count at the
// target size.
float estimateAdaptiveScale(double averageFrameMs, uint64_t pointCount, QSize size);

// Log "Velloran: the lookdev targets could not be made (lookdev_renderer:<line>)", resp. the
// visibility path's message, and answer false.
bool reportTargetsFailure(int line);
bool reportVisibilityFailure(int line);

// The 64 x 64 split-sum BRDF table as RGBA32F texels (A, B, 0, 1).
std::vector<float> brdfLutTexels();

// The 256 x 256 skin detail normal map as RGBA8 bytes, alpha 255.
QImage detailNormalImage();

} // namespace velloran::app
