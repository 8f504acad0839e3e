/*
 * Queues the uploads that the look-dev scene samples from: lookup tables, the environment's maps,
 * and each surface's mesh, textures and material block. Everything goes into the caller's update
 * batch and reaches the GPU once prepare submits it. The environment step works only while its
 * dirty flag is set and fills textures that createTargets made beforehand. The surface step runs
 * on every call, carries records over by surface pointer and redoes only what a changed key, a
 * changed revision or an absent object calls for. Textures belong to a cache in the resource set,
 * and records merely point into it.
 */
#include "app/lookdev/renderer/lookdevSurfaceUpload.h"

#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/ShadingTables.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/lookdev/renderer/maskTextures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// RGB floats widened to RGBA texels with alpha 1.
std::vector<float> rgbaTexels(const std::vector<float>& rgb) {
    // Dividing before multiplying drops a trailing partial triple: 7 floats make 2 texels, so 8
    // floats, and the loop stays inside both arrays.
    std::vector<float> texels(rgb.size() / 3 * 4);
    for (size_t k = 0; k < rgb.size() / 3; ++k) {
        texels[4 * k] = rgb[3 * k];
        texels[4 * k + 1] = rgb[3 * k + 1];
        texels[4 * k + 2] = rgb[3 * k + 2];
        texels[4 * k + 3] = 1.0f;
    }
    return texels;
}

void uploadSolidPixel(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                      std::unique_ptr<QRhiTexture>& texture, QRgb rgba) {
    // The format matches the texture's RGBA8 bytes; setPixel converts from QRgb's own channel
    // order.
    QImage pixel(1, 1, QImage::Format_RGBA8888);
    pixel.setPixel(0, 0, rgba);
    texture = makeTexture(rhi, QRhiTexture::RGBA8, QSize(1, 1), 1, {});
    if (texture)
        batch.uploadTexture(texture.get(), pixel);
}

// The box of one mesh's points, or of none.
SceneBounds meshBounds(const ScalpMesh& mesh) {
    SceneBounds box;
    for (const Vec3f& p : mesh.points()) {
        // The first point seeds both corners. Growing from the default box instead would take its
        // corners in as well.
        if (!box.valid) {
            box = {p, p, true};
            continue;
        }
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

// The separators keep each path in its slot, so moving one file from roughness to metallic changes
// the key although the set of paths is the same.
std::string surfaceMapsKey(const SurfaceMaterial& m) {
    return m.albedoMap + "|" + m.normalMap + "|" + m.roughnessMap + "|" + m.metallicMap + "|" +
           m.occlusionMap + "|" + m.specularMap;
}

// One bit per map: 1 albedo, 2 normal, 4 roughness, 8 metallic, 16 occlusion, 32 specular. The
// last four share one mask texture, so their bits come from the material's paths, and only when
// that texture exists. Loaded albedo, roughness and occlusion maps give 1 + 4 + 16 = 21.
uint8_t surfaceTextureFlags(const SurfaceRecord& record, const SurfaceMaterial& m) {
    uint8_t flags = 0;
    if (record.albedoMap)
        flags |= 1;
    if (record.normalMap)
        flags |= 2;
    if (record.maskMap) {
        flags |= m.roughnessMap.empty() ? 0 : 4;
        flags |= m.metallicMap.empty() ? 0 : 8;
        flags |= m.occlusionMap.empty() ? 0 : 16;
        flags |= m.specularMap.empty() ? 0 : 32;
    }
    return flags;
}

// The mesh's vertex and index buffers, both or neither.
void uploadSurfaceMesh(QRhi& rhi, QRhiResourceUpdateBatch& batch, SurfaceRecord& record) {
    const SurfaceMesh mesh = buildSurfaceMesh(*record.surface);
    // Cleared before the empty check, so a mesh that lost its triangles leaves no old buffers
    // behind to be drawn.
    record.vertexBuffer.reset();
    record.indexBuffer.reset();
    record.indexCount = 0;
    if (mesh.indices.empty())
        return;
    // Both element types are four bytes wide, so rounding down to a multiple of four takes nothing
    // off: 36 indices stay 144 bytes.
    const auto bytes = [](size_t size) { return quint32(size / 4 * 4); };
    record.vertexBuffer.reset(rhi.newBuffer(QRhiBuffer::Immutable, QRhiBuffer::VertexBuffer,
                                            bytes(mesh.vertices.size() * sizeof(float))));
    record.indexBuffer.reset(rhi.newBuffer(QRhiBuffer::Immutable, QRhiBuffer::IndexBuffer,
                                           bytes(mesh.indices.size() * sizeof(uint32_t))));
    if (!createRhiObject(*record.vertexBuffer) || !createRhiObject(*record.indexBuffer)) {
        // One buffer is no use without the other. The empty vertex buffer also makes
        // uploadSurfaces try again on its next call.
        record.vertexBuffer.reset();
        record.indexBuffer.reset();
        return;
    }
    // The batch copies the data while queuing it, so the local mesh may go out of scope before the
    // batch is submitted.
    batch.uploadStaticBuffer(record.vertexBuffer.get(), mesh.vertices.data());
    batch.uploadStaticBuffer(record.indexBuffer.get(), mesh.indices.data());
    // Set last: a count above 0 means that both buffers exist.
    record.indexCount = int32_t(mesh.indices.size());
}

} // namespace

SceneBounds unitedBounds(const SceneBounds& a, const SceneBounds& b) {
    // With neither valid this gives back b, itself invalid, so a union built up from an empty box
    // stays invalid until the first valid box arrives.
    if (!a.valid)
        return b;
    if (!b.valid)
        return a;
    SceneBounds united;
    united.min = {std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y),
                  std::min(a.min.z, b.min.z)};
    united.max = {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y),
                  std::max(a.max.z, b.max.z)};
    united.valid = true;
    return united;
}

std::string surfaceTextureKey(const std::string& path) {
    // QFileInfo caches what it reads; a new one per call sees the file's present time and size.
    const QFileInfo info(QString::fromStdString(path));
    const bool exists = info.exists();
    const qint64 modified = exists ? info.lastModified().toMSecsSinceEpoch() : 0;
    const qint64 size = exists ? info.size() : 0;
    return path + "|" + std::to_string(modified) + "|" + std::to_string(size);
}

void uploadLookupTextures(QRhi& rhi, QRhiResourceUpdateBatch& batch, LookdevResources& set) {
    if (set.brdfLut)
        return;
    // The tables take tens of milliseconds and never change: every later set reuses them.
    static const std::vector<float> brdf = brdfLutTexels();
    // The skin table comes as RGB triples and is widened to four channels; the BRDF texels go up
    // as they are.
    static const std::vector<float> skin = rgbaTexels(preintegratedSkinTable(128, 64, 256));
    static const QImage detail = detailNormalImage();
    uploadFloatTexture(rhi, batch, set.brdfLut, brdf, 64, 64);
    uploadFloatTexture(rhi, batch, set.skinLut, skin, 128, 64);
    uploadImageTexture(rhi, batch, set.defaultDetail, detail, true);
    uploadSolidPixel(rhi, batch, set.defaultAlbedo, qRgba(255, 255, 255, 255));
    // Under the usual 2c - 1 decoding this is about (0.004, 0.004, 1), a normal that leaves the
    // surface's own direction practically unchanged.
    uploadSolidPixel(rhi, batch, set.defaultNormal, qRgba(128, 128, 255, 255));
}

void LookdevRenderer::uploadEnvironment(QRhi&, QRhiResourceUpdateBatch& batch) {
    if (!environmentDirty_)
        return;
    // createTargets raises this flag again whenever it has to re-make either environment texture,
    // since a new texture holds no image.
    environmentDirty_ = false;
    environmentKind_ = lighting_.environment;
    environmentImage_ = makeEnvironmentImage(environmentKind_, 128, 64);
    // The irradiance and the lights come from the same image as the two textures below, so all of
    // them change together.
    environmentSh_ = environmentIrradianceSh(environmentImage_);
    environmentLights_ = environmentLights(environmentImage_, 8);
    // Stable, so lights that brighterLight ranks as equal keep the order environmentLights gave
    // them.
    std::stable_sort(environmentLights_.begin(), environmentLights_.end(), brighterLight);

    Resources& set = *resources_;
    if (set.environmentMap) {
        const std::vector<float> texels = rgbaTexels(environmentImage_.rgb);
        const QRhiTextureSubresourceUploadDescription image(texels.data(),
                                                            int(texels.size() * sizeof(float)));
        batch.uploadTexture(set.environmentMap.get(), QRhiTextureUploadDescription({0, 0, image}));
    }
    if (set.envPrefiltered) {
        QVarLengthArray<QRhiTextureUploadEntry, 6> levels;
        // Six levels, from 128 x 64 down to 4 x 2, with the filter's second argument running from
        // 0 to 1 in steps of 0.2. Samples double per level from 64 and stop at 1024: level 4
        // reaches it exactly, and level 5 would ask for 2048.
        for (int i = 0; i <= 5; ++i) {
            const int w = std::max(1, 128 >> i);
            const int h = std::max(1, 64 >> i);
            const int samples = std::min(64 << i, 1024);
            const std::vector<float> texels = rgbaTexels(
                prefilterEnvironment(environmentImage_, float(i) / 5.0f, w, h, samples).rgb);
            // The description copies the texels, which last only for this turn of the loop.
            levels.append(
                QRhiTextureUploadEntry(0, i,
                                       QRhiTextureSubresourceUploadDescription(
                                           texels.data(), int(texels.size() * sizeof(float)))));
        }
        QRhiTextureUploadDescription description;
        description.setEntries(levels.cbegin(), levels.cend());
        batch.uploadTexture(set.envPrefiltered.get(), description);
    }
}

// The result is owned by the cache, so callers must not delete it. It is null for an empty path,
// an unreadable image or a texture that could not be made.
QRhiTexture* LookdevRenderer::loadSurfaceTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                                                 const std::string& path) {
    if (path.empty())
        return nullptr;
    const std::string key = surfaceTextureKey(path);
    LookdevTextureCache& cache = resources_->textureCache;
    if (const auto found = cache.find(key); found != cache.end())
        return found->second.get();

    std::unique_ptr<QRhiTexture> texture;
    QImage image = readTextureImage(path);
    if (!image.isNull()) {
        image = image.convertToFormat(QImage::Format_RGBA8888);
        const int limit = rhi.resourceLimit(QRhi::TextureSizeMax);
        if (image.width() > limit || image.height() > limit) {
            // Rounded, not truncated: QSize::scaled would make a 16385 x 2 map 16384 x 1.
            const double s = double(limit) / double(std::max(image.width(), image.height()));
            // The clamp keeps a very thin map at least one pixel wide: 65536 x 1 under a limit of
            // 16384 scales the height to 0.25, which rounds to 0.
            const QSize fitted(std::clamp(int(std::lround(image.width() * s)), 1, limit),
                               std::clamp(int(std::lround(image.height() * s)), 1, limit));
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // generateMips needs both flags, and it builds the smaller levels from level 0, so it is
        // queued after the image.
        texture = makeTexture(rhi, QRhiTexture::RGBA8, image.size(), 1,
                              QRhiTexture::MipMapped | QRhiTexture::UsedWithGenerateMips);
        if (texture) {
            batch.uploadTexture(texture.get(), image);
            batch.generateMips(texture.get());
        }
    }
    // A failure is stored too, as a null entry, so a bad file is not decoded again on every
    // lookup. A new modification time or size gives a new key and another try.
    std::unique_ptr<QRhiTexture>& entry = cache[key];
    entry = std::move(texture);
    return entry.get();
}

void LookdevRenderer::uploadSurfaces(QRhi& rhi, QRhiResourceUpdateBatch& batch) {
    Resources& set = *resources_;
    uploadLookupTextures(rhi, batch, set);

    // The old records are moved out and claimed one by one, so the new list follows the order of
    // surfaces_, without those that have no mesh.
    std::vector<std::unique_ptr<SurfaceRecord>> previous = std::move(set.surfaceRecords);
    std::vector<std::unique_ptr<SurfaceRecord>> records;
    for (const std::shared_ptr<const Surface>& surface : surfaces_) {
        if (!surface || !surface->mesh)
            continue;
        // Matching by address is sound because a record shares ownership of its surface: the
        // address cannot be reused while the record lives.
        const auto same = std::find_if(previous.begin(), previous.end(),
                                       [&](const auto& r) { return r && r->surface == surface; });
        std::unique_ptr<SurfaceRecord> record;
        if (same != previous.end()) {
            record = std::move(*same);
            // Taken off the list, so a surface listed twice gets two separate records.
            previous.erase(same);
        } else {
            record = std::make_unique<SurfaceRecord>();
            record->surface = surface;
        }
        if (!record->materialBuffer) {
            record->materialBuffer.reset(rhi.newBuffer(
                QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, sizeof(lookdev::Material)));
            // Nothing may be written into a buffer that was not made: the next upload tries
            // again.
            if (!createRhiObject(*record->materialBuffer))
                record->materialBuffer.reset();
        }

        // An edit to a mesh in place is noticed through the revision alone, so whoever changes the
        // mesh has to change that number.
        if (!record->vertexBuffer || record->revision != surface->revision) {
            uploadSurfaceMesh(rhi, batch, *record);
            record->revision = surface->revision;
        }

        const SurfaceMaterial& material = surface->material;
        const std::string key = surfaceMapsKey(material);
        // The bindings are absent for a new record and after createTargets has re-made the screen
        // textures. The maps are then looked up again, mostly from the cache.
        if (key != record->textureKey || !record->mainBindings) {
            record->albedoMap = loadSurfaceTexture(rhi, batch, material.albedoMap);
            record->normalMap = loadSurfaceTexture(rhi, batch, material.normalMap);
            record->maskMap = maskTexture(rhi, batch, set.textureCache, material);
            record->textureFlags = surfaceTextureFlags(*record, material);
            record->textureKey = key;
            record->mainBindings.reset();
        }

        // Written on every call, because material values can change without touching the maps key
        // or the bindings.
        if (record->materialBuffer) {
            lookdev::Material block;
            writeMaterialBlock(block, *surface);
            // 64 lies above the bits of surfaceTextureFlags, so adding works like a bitwise or: 21
            // with detail becomes 85, which a float holds exactly.
            block.flags[1] = float(record->textureFlags + (material.detailScale > 0.0f ? 64 : 0));
            // The longer side as uploaded, after any shrinking to the device limit. Without an
            // albedo map the value from writeMaterialBlock stands.
            if (record->albedoMap) {
                const QSize size = record->albedoMap->pixelSize();
                block.cutout[1] = float(std::max(size.width(), size.height()));
            }
            batch.updateDynamicBuffer(record->materialBuffer.get(), 0, sizeof(block), &block);
        }
        records.push_back(std::move(record));
    }
    // What is left belongs to surfaces that are gone.
    previous.clear();
    set.surfaceRecords = std::move(records);

    if (surfacesDirty_) {
        surfacesDirty_ = false;
        updateBounds();
    }

    if (const Surface* skin = screenSssSurface()) {
        const Vec3f& d = skin->material.sssMeanFreePath;
        // The floor keeps each radius, and so the kernel's range, above zero for a channel with no
        // mean free path.
        const std::array<float, 3> r{std::max(d.x, 0.0001f), std::max(d.y, 0.0001f),
                                     std::max(d.z, 0.0001f)};
        // The kernel depends on the radii alone, so it is rebuilt when they change or when there
        // is none yet. Radii of 1, 0.5 and 0.25 give a range of 5.
        if (r != sssKernelRadius_ || sssKernel_.empty()) {
            sssKernelRadius_ = r;
            const float range = 5.0f * std::max({r[0], r[1], r[2]});
            sssKernel_.clear();
            for (const SssTap& tap : sssKernel(31, {r[0], r[1], r[2]}, range))
                sssKernel_.push_back({tap.offset, tap.weight.x, tap.weight.y, tap.weight.z});
        }
    }
}

void LookdevRenderer::updateBounds() {
    // Rebuilt from an empty box, so that removing a surface can shrink it. The hair's box is kept
    // apart and needs no new scan here.
    surfaceBounds_ = SceneBounds{};
    for (const std::shared_ptr<const Surface>& surface : surfaces_)
        if (surface && surface->mesh)
            surfaceBounds_ = unitedBounds(surfaceBounds_, meshBounds(*surface->mesh));
    sceneBounds_ = unitedBounds(hairBounds_, surfaceBounds_);
}

// The first match in list order wins, and its radii alone shape the kernel. The pointer is
// borrowed from surfaces_ and must not be kept past a change to that list.
const Surface* LookdevRenderer::screenSssSurface() const {
    for (const std::shared_ptr<const Surface>& surface : surfaces_) {
        if (!surface || !surface->mesh)
            continue;
        const SurfaceMaterial& m = surface->material;
        if (m.kind == 1 && m.sssMode == 1 && m.sssStrength > 0.0f)
            return surface.get();
    }
    return nullptr;
}

} // namespace velloran::app
