/*
 * Makes QRhi objects, queues their uploads and records the draws and dispatches that the
 * renderer's passes are built from, beside a few pure helpers for lights, group counts and
 * resolution scale. The makers pass each texture, render buffer and buffer through
 * createRhiObject, so that a planned test failure takes the same path as a real one. Uploads are
 * only queued on the caller's batch and take effect when a pass or the frame takes that batch. The
 * draw helpers must be called inside a render pass, and each binds its pipeline before the
 * viewport. The planned failure is the one piece of state kept between calls.
 */
#include "app/lookdev/renderer/lookdevGpu.h"

#include "app/lookdev/HairBuffers.h"
#include "app/lookdev/ShadingTables.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevPipelines.h"

#include <QtCore/qlogging.h>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// A failure waiting to happen: while armed, `skip` counts the creates of `kind` still to be let
// through, and the next one after them fails.
struct PlannedCreateFailure {
    bool armed = false;
    RhiObjectKind kind = RhiObjectKind::texture;
    int skip = 0;
};

PlannedCreateFailure plannedCreateFailure;

// Called by each createRhiObject before the real create. Only creates of the planned kind count
// down: with skip 2, the first two textures pass, the third fails and disarms the plan, and
// buffers made in between change nothing.
bool plannedToFail(RhiObjectKind kind) {
    PlannedCreateFailure& planned = plannedCreateFailure;
    if (!planned.armed || planned.kind != kind)
        return false;
    if (planned.skip > 0) {
        --planned.skip;
        return false;
    }
    planned.armed = false;
    return true;
}

// The record's set for a drawSurfaces variant: its 13 extra sets in order are the five deep
// opacity depth sets, the five front sets and the three shadow sets.
QRhiShaderResourceBindings* surfaceVariantBindings(const SurfaceRecord& record, int variant,
                                                   bool depthPipeline) {
    // Checked first, because the arithmetic below would turn a negative variant into a wrong
    // index.
    if (variant < 0)
        return record.mainBindings.get();
    // Variants 0 to 4 pick a depth or a front set, five entries apart; 7 to 9 land on the shadow
    // sets. Variant 2 gives entry 2 with the depth pipeline and 7 without it, which is front set
    // 2; variant 8 gives entry 11, which is shadow set 1.
    const int entry = variant <= 6 ? (depthPipeline ? variant : variant + 5) : variant + 3;
    if (entry < 5)
        return record.domDepthBindings[size_t(entry)].get();
    if (entry < 10)
        return record.domFrontBindings[size_t(entry - 5)].get();
    if (entry < 13)
        return record.shadowBindings[size_t(entry - 10)].get();
    // An entry past the last set answers null, and drawSurfaces then skips the record.
    return nullptr;
}

// Four 32-bit floats, the size of one RGBA32F texel. The row size below is also the stride handed
// to QImage, so the two must agree with the texture format.
constexpr int hairTexelBytes = 16;
constexpr int hairRowBytes = int(hairTextureWidth) * hairTexelBytes;

// Drops an image's share of the texels' owner when QRhi drops its last copy of the image.
void releaseTexelOwner(void* share) { delete static_cast<std::shared_ptr<const void>*>(share); }

// The rows of texels as the upload of a 4096-wide texture from (0, 0), sharing the floats: an
// image over them that keeps their owner alive, which QRhi retains until the frame is done
// (a copy of 512 MB at a million strands otherwise). Copied only where Qt cannot wrap them.
QRhiTextureSubresourceUploadDescription sharedRows(const float* texels, int rows,
                                                   const std::shared_ptr<const void>& owner) {
    // The image's cleanup takes a plain pointer, so the shared owner travels as a heap copy. From
    // here exactly one side deletes it: releaseTexelOwner when the image was made, or the delete
    // below when it was not.
    auto* share = new std::shared_ptr<const void>(owner);
    const QImage image(reinterpret_cast<const uchar*>(texels), int(hairTextureWidth), rows,
                       hairRowBytes, QImage::Format_RGBA32FPx4, releaseTexelOwner, share);
    if (!image.isNull())
        return QRhiTextureSubresourceUploadDescription(image);
    // A null image holds no data and never runs its cleanup, so the share is released here. The
    // description that follows copies the bytes and no longer needs the owner.
    delete share;
    QRhiTextureSubresourceUploadDescription copied(texels, rows * hairRowBytes);
    copied.setSourceSize(QSize(int(hairTextureWidth), rows));
    return copied;
}

} // namespace

// Replaces a plan that has not fired yet; a negative skip counts as 0, so the very next create of
// the kind fails.
void failNextCreate(RhiObjectKind kind, int skip) {
    plannedCreateFailure = {true, kind, std::max(skip, 0)};
}

// The plan is asked first: on a planned failure create() is not called at all, and the object
// stays without its native resource.
bool createRhiObject(QRhiTexture& texture) {
    return !plannedToFail(RhiObjectKind::texture) && texture.create();
}

bool createRhiObject(QRhiRenderBuffer& buffer) {
    return !plannedToFail(RhiObjectKind::renderBuffer) && buffer.create();
}

bool createRhiObject(QRhiTextureRenderTarget& target) {
    return !plannedToFail(RhiObjectKind::renderTarget) && target.create();
}

bool createRhiObject(QRhiBuffer& buffer) {
    return !plannedToFail(RhiObjectKind::buffer) && buffer.create();
}

std::unique_ptr<QRhiTexture> makeTexture(QRhi& rhi, QRhiTexture::Format format, QSize size,
                                         int sampleCount, QRhiTexture::Flags flags) {
    std::unique_ptr<QRhiTexture> texture(rhi.newTexture(format, size, sampleCount, flags));
    // The unique_ptr already owns the object, so a failed create deletes it on the way out and the
    // caller sees only null.
    if (!createRhiObject(*texture))
        return nullptr;
    return texture;
}

std::unique_ptr<QRhiRenderBuffer> makeRenderBuffer(QRhi& rhi, QRhiRenderBuffer::Type type,
                                                   QSize size, int sampleCount) {
    std::unique_ptr<QRhiRenderBuffer> buffer(rhi.newRenderBuffer(type, size, sampleCount));
    if (!createRhiObject(*buffer))
        return nullptr;
    return buffer;
}

bool ensureBuffer(QRhi& rhi, std::unique_ptr<QRhiBuffer>& buffer, QRhiBuffer::Type type,
                  QRhiBuffer::UsageFlags usage, uint32_t size) {
    // Only the size is compared. A buffer that is kept also keeps the type and usage it was made
    // with, so callers should pass the same ones for the same pointer.
    if (buffer && int64_t(buffer->size()) >= int64_t(size))
        return true;
    buffer.reset(rhi.newBuffer(type, usage, size));
    return createRhiObject(*buffer);
}

bool makeIndexBuffer(QRhi& rhi, QRhiResourceUpdateBatch& batch, std::unique_ptr<QRhiBuffer>& buffer,
                     const std::vector<uint32_t>& indices) {
    buffer.reset(rhi.newBuffer(QRhiBuffer::Immutable, QRhiBuffer::IndexBuffer,
                               quint32(indices.size() * sizeof(uint32_t))));
    if (!createRhiObject(*buffer)) {
        buffer.reset();
        return false;
    }
    // This overload uploads the buffer's whole size, so `indices` must hold at least that many
    // bytes; here the buffer was sized from it.
    batch.uploadStaticBuffer(buffer.get(), indices.data());
    return true;
}

void uploadFloatTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                        std::unique_ptr<QRhiTexture>& texture, const std::vector<float>& texels,
                        int width, int height) {
    // Assigning first deletes the old texture, so binding sets that refer to it have to be made
    // again. On failure the pointer is null and nothing is queued.
    texture = makeTexture(rhi, QRhiTexture::RGBA32F, QSize(width, height), 1, {});
    if (!texture)
        return;
    const QRhiTextureSubresourceUploadDescription data(texels.data(),
                                                       int(texels.size() * sizeof(float)));
    batch.uploadTexture(texture.get(), QRhiTextureUploadDescription({0, 0, data}));
}

void uploadImageTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                        std::unique_ptr<QRhiTexture>& texture, const QImage& image,
                        bool mipmapped) {
    // Both flags are needed: one allocates the mip levels, the other allows generateMips to fill
    // them.
    const QRhiTexture::Flags flags =
        mipmapped ? QRhiTexture::MipMapped | QRhiTexture::UsedWithGenerateMips
                  : QRhiTexture::Flags();
    texture = makeTexture(rhi, QRhiTexture::RGBA8, image.size(), 1, flags);
    if (!texture)
        return;
    batch.uploadTexture(texture.get(), image);
    // Queued after the upload of level 0, since the smaller levels are computed from it.
    if (mipmapped)
        batch.generateMips(texture.get());
}

bool uploadHairTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                       std::unique_ptr<QRhiTexture>& texture, std::span<const float> data,
                       const std::shared_ptr<const void>& owner, QRhiTexture::Flags flags) {
    const uint64_t texels = data.size_bytes() / hairTexelBytes;
    const uint64_t rows = hairTextureRows(texels);
    // Tested before the texture is replaced, so hair too long for the device leaves the earlier
    // texture in place. It is also the only check of the limit, because create() may succeed past
    // it.
    if (uint64_t(rhi.resourceLimit(QRhi::TextureSizeMax)) < rows)
        return false;
    const QSize size{int(hairTextureWidth), int(rows)};
    // A texture of the same size is kept together with the flags it was made with, and binding
    // sets that refer to it stay valid.
    if (!texture || texture->pixelSize() != size) {
        texture = makeTexture(rhi, QRhiTexture::RGBA32F, size, 1, flags);
        if (!texture)
            return false;
    }
    // The data splits into full rows, which are shared, and a remainder, which is copied. For
    // 10000 texels that is 2 full rows and a tail of 1808 texels written at (0, 2). Data shorter
    // than one row has only the tail.
    const int wholeRows = int(texels / hairTextureWidth);
    const int tail = int(texels % hairTextureWidth);
    QVarLengthArray<QRhiTextureUploadEntry, 2> entries;
    if (wholeRows > 0)
        entries.append({0, 0, sharedRows(data.data(), wholeRows, owner)});
    if (tail > 0) {
        QRhiTextureSubresourceUploadDescription last(
            data.data() + uint64_t(wholeRows) * hairTextureRowFloats, tail * hairTexelBytes);
        last.setDestinationTopLeft(QPoint(0, wholeRows));
        last.setSourceSize(QSize(tail, 1));
        entries.append({0, 0, last});
    }
    // Empty data still leaves a texture of one row, but queues no write to it.
    if (!entries.isEmpty()) {
        QRhiTextureUploadDescription description;
        description.setEntries(entries.cbegin(), entries.cend());
        batch.uploadTexture(texture.get(), description);
    }
    return true;
}

bool makeVolumeTexture(QRhi& rhi, std::unique_ptr<QRhiTexture>& texture,
                       const std::array<int32_t, 3>& dims) {
    texture.reset(rhi.newTexture(QRhiTexture::R32F, dims[0], dims[1], dims[2], 1,
                                 QRhiTexture::ThreeDimensional | QRhiTexture::UsedWithLoadStore));
    return createRhiObject(*texture);
}

bool makeComputePipeline(QRhi& rhi, std::unique_ptr<QRhiComputePipeline>& pipeline,
                         const QString& name, QRhiShaderResourceBindings* bindings,
                         const QString& root) {
    // Loaded before the pointer is touched, so that an invalid pack leaves the earlier pipeline
    // usable.
    const QShader shader = loadLookdevShader(name, root);
    if (!shader.isValid())
        return false;
    pipeline.reset(rhi.newComputePipeline());
    pipeline->setShaderStage({QRhiShaderStage::Compute, shader});
    pipeline->setShaderResourceBindings(bindings);
    if (!pipeline->create()) {
        pipeline.reset();
        return false;
    }
    return true;
}

void appendRowUpload(RowUploads& uploads, int x, int y, int width, int height) {
    const uint64_t texels = uint64_t(width) * uint64_t(height);
    // The cursor counts texels of the whole texture while the source may begin further on, hence
    // the difference, times 4 floats. The source must hold width x height texels from there;
    // nothing here checks it. The description copies them, so the source may be reused afterwards.
    const float* first = uploads.source.data() + (uploads.cursor - uploads.sourceStart) * 4;
    QRhiTextureSubresourceUploadDescription description(first, int(texels * hairTexelBytes));
    description.setDestinationTopLeft(QPoint(x, y));
    description.setSourceSize(QSize(width, height));
    uploads.entries.append(QRhiTextureUploadEntry(0, 0, description));
    uploads.cursor += texels;
}

void setViewportSize(QSize size, QRhiViewport& passViewport) {
    passViewport = QRhiViewport(0, 0, float(size.width()), float(size.height()), 0.0f, 1.0f);
}

void bindPipeline(QRhiCommandBuffer& commands, QRhiGraphicsPipeline* pipeline,
                  const QRhiViewport& passViewport, const QRhiScissor* scissor) {
    commands.setGraphicsPipeline(pipeline);
    commands.setViewport(passViewport);
    if (scissor)
        commands.setScissor(*scissor);
}

int drawHairStrips(QRhiCommandBuffer& commands, const LookdevResources& set,
                   QRhiGraphicsPipeline* pipeline, QRhiShaderResourceBindings* bindings,
                   const QRhiViewport& passViewport) {
    return drawHairIndices(commands, set, pipeline, bindings, passViewport, 0,
                           uint32_t(set.hairIndexCount));
}

int drawHairIndices(QRhiCommandBuffer& commands, const LookdevResources& set,
                    QRhiGraphicsPipeline* pipeline, QRhiShaderResourceBindings* bindings,
                    const QRhiViewport& passViewport, uint32_t first, uint32_t count) {
    bindPipeline(commands, pipeline, passViewport);
    commands.setShaderResources(bindings);
    // Must match the topology the pipeline was made with, strips or a plain list; both follow
    // set.hairStrips.
    QRhiBuffer* indices =
        set.hairStrips ? set.stripIndexBuffer.get() : set.triangleIndexBuffer.get();
    // No vertex buffer is bound: the vertex shader has only the index and the resources in the
    // bindings to work from.
    commands.setVertexInput(0, 0, nullptr, indices, 0, QRhiCommandBuffer::IndexUInt32);
    commands.drawIndexed(count, 1, first);
    return 1;
}

int drawSurfaces(QRhiCommandBuffer& commands, const LookdevResources& set,
                 QRhiGraphicsPipeline* pipeline, int variant, bool castersOnly,
                 const QRhiViewport& passViewport, const QRhiScissor* scissor) {
    int draws = 0;
    for (const auto& record : set.surfaceRecords) {
        // Records that are empty or not fully made are passed over, so a surface that failed to
        // upload does not stop the others from drawing.
        if (record->indexCount <= 0 || !record->vertexBuffer || !record->mainBindings)
            continue;
        if (castersOnly && !(record->surface && record->surface->castsShadows))
            continue;
        // The variant alone does not tell a depth pass from a front pass, so the pipeline's
        // identity decides. A depth pass has to pass set.surfaceDepthPipeline itself.
        QRhiShaderResourceBindings* bindings =
            surfaceVariantBindings(*record, variant, pipeline == set.surfaceDepthPipeline.get());
        if (!bindings)
            continue;
        bindPipeline(commands, pipeline, passViewport, scissor);
        commands.setShaderResources(bindings);
        const QRhiCommandBuffer::VertexInput vertices(record->vertexBuffer.get(), 0);
        commands.setVertexInput(0, 1, &vertices, record->indexBuffer.get(), 0,
                                QRhiCommandBuffer::IndexUInt32);
        commands.drawIndexed(quint32(record->indexCount));
        ++draws;
    }
    return draws;
}

void drawFullScreen(QRhiCommandBuffer& commands, QRhiGraphicsPipeline* pipeline,
                    QRhiShaderResourceBindings* bindings, const QRhiViewport& passViewport,
                    const QRhiScissor* scissor) {
    bindPipeline(commands, pipeline, passViewport, scissor);
    commands.setShaderResources(bindings);
    commands.draw(3);
}

void runComputePass(QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch,
                    QRhiComputePipeline* pipeline,
                    std::span<QRhiShaderResourceBindings* const> bindings, uint32_t x, uint32_t y,
                    uint32_t z) {
    commands.beginComputePass(batch);
    // Beginning the pass hands the batch to QRhi, which recycles it. Clearing the caller's pointer
    // keeps a later pass from submitting it again.
    batch = nullptr;
    commands.setComputePipeline(pipeline);
    for (QRhiShaderResourceBindings* set : bindings) {
        commands.setShaderResources(set);
        // A count of 0 is raised to 1, so each binding set is dispatched at least once and the
        // shader must cope with having no items.
        commands.dispatch(int(std::max(x, 1u)), int(std::max(y, 1u)), int(std::max(z, 1u)));
    }
    commands.endComputePass();
}

DispatchGroups dispatchGrid(uint64_t count, uint32_t perGroup) {
    // Rounded up twice, first to groups and then to rows. For 1000000 items in groups of 64 that
    // is 15625 groups, or 4096 x 4 = 16384 with 759 to spare. perGroup must not be 0.
    const uint64_t groups = std::max<uint64_t>((count + perGroup - 1) / perGroup, 1);
    const uint64_t x = std::min<uint64_t>(groups, 4096);
    return {uint32_t(x), uint32_t((groups + x - 1) / x)};
}

uint32_t voxelGroups(const std::array<int32_t, 3>& voxelDims, int axis) {
    // Rounded up so that a last partial block is covered: 65 voxels need 17 groups.
    return uint32_t((voxelDims[size_t(axis)] + 3) / 4);
}

int viewBufferFor(int map) { return map >= 0 && map <= 3 ? map + 1 : 0; }

bool lightCastsShadows(const Light& light) { return light.enabled && light.shadows; }

// A strict comparison, as a sort needs: lights of equal intensity rank as equivalent.
bool brighterLight(const Light& a, const Light& b) { return a.intensity > b.intensity; }

std::vector<Light> activeLights(const LightingSetup& lighting) {
    std::vector<Light> active;
    for (const Light& light : lighting.lights) {
        if (active.size() == 3)
            break;
        if (light.enabled)
            active.push_back(light);
    }
    return active;
}

float estimateAdaptiveScale(double averageFrameMs, uint64_t pointCount, QSize size) {
    // 46 ms for 1.6 million points at 1920 x 1080 when nothing was measured yet.
    const double cost = averageFrameMs > 0.0
                            ? averageFrameMs
                            : double(pointCount) / 1600000.0 * 46.0 *
                                  (double(size.width()) * double(size.height()) / 2073600.0);
    // Also keeps the scale at 1 when there are no points and nothing was measured, where the
    // division below would be by zero.
    if (cost <= 12.0)
        return 1.0f;
    // Cost is taken to grow with the pixel count, the square of the scale, hence the root. It is
    // rounded down to a step of 0.05 so that small changes in timing seldom change the target
    // size: 24 ms gives 0.707, which becomes 0.70.
    const float s = std::floor(20.0f * float(std::sqrt(12.0 / cost))) / 20.0f;
    return s > 1.0f ? 1.0f : (s < 0.25f ? 0.25f : s);
}

bool reportTargetsFailure(int line) {
    qWarning("Velloran: the lookdev targets could not be made (lookdev_renderer:%d)", line);
    return false;
}

bool reportVisibilityFailure(int line) {
    qWarning("Velloran: the visibility path could not be made (lookdev_renderer:%d)", line);
    return false;
}

std::vector<float> brdfLutTexels() {
    const std::vector<float> table = brdfLookupTable(64, 128);
    // The table has two floats per entry and a texel has four, so the 8192 floats of a 64 x 64
    // table become 16384.
    std::vector<float> texels(table.size() * 2);
    for (size_t k = 0; k < table.size() / 2; ++k) {
        texels[4 * k] = table[2 * k];
        texels[4 * k + 1] = table[2 * k + 1];
        texels[4 * k + 2] = 0.0f;
        texels[4 * k + 3] = 1.0f;
    }
    return texels;
}

QImage detailNormalImage() {
    constexpr int size = 256;
    const std::vector<float> normals = skinDetailNormals(size, 7);
    QImage image(size, size, QImage::Format_RGBA8888);
    // Adding 0.5 before the cast rounds to the nearest byte, so 0.5 becomes 128; the clamp keeps
    // values outside 0 to 1 from wrapping.
    const auto byteOf = [](float v) { return uchar(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); };
    for (int i = 0; i < size; ++i) {
        // Rows are addressed through scanLine because QImage decides their stride; the normals are
        // tightly packed, three floats per texel.
        uchar* row = image.scanLine(i);
        for (int j = 0; j < size; ++j) {
            const float* n = &normals[3 * (size_t(i) * size + size_t(j))];
            row[4 * j] = byteOf(n[0]);
            row[4 * j + 1] = byteOf(n[1]);
            row[4 * j + 2] = byteOf(n[2]);
            row[4 * j + 3] = 255;
        }
    }
    return image;
}

} // namespace velloran::app
