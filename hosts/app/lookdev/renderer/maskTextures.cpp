/*
 * Reads texture files through QImage and packs the red channels of up to four of a material's maps
 * into one mip-mapped texture. maskTexture asks the caller's cache first; on a miss it reads the
 * files, brings them to one size, interleaves them on the CPU and records the upload and the mip
 * generation in the caller's batch. The cache owns the texture, so the pointer handed out is only
 * borrowed from it.
 */
#include "app/lookdev/renderer/maskTextures.h"

#include "app/lookdev/SurfaceMaterial.h"
#include "app/lookdev/renderer/lookdevGpu.h"

#include <QString>
#include <QtCore/qlogging.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace velloran::app {
namespace {

std::atomic<uint64_t> textureFileReads{0};

} // namespace

QImage readTextureImage(const std::string& path) {
    // Counted before the read, so a file that cannot be read counts too. Relaxed order is enough
    // because the counter guards no other data.
    textureFileReads.fetch_add(1, std::memory_order_relaxed);
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        qWarning("Velloran: cannot read the texture %s", path.c_str());
    return image;
}

uint64_t textureFilesRead() { return textureFileReads.load(std::memory_order_relaxed); }

std::string maskKey(const SurfaceMaterial& material) {
    return "mask|" + material.roughnessMap + "|" + material.metallicMap + "|" +
           material.occlusionMap + "|" + material.specularMap;
}

QRhiTexture* maskTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch, LookdevTextureCache& cache,
                         const SurfaceMaterial& material) {
    const std::array<const std::string*, 4> paths{&material.roughnessMap, &material.metallicMap,
                                                  &material.occlusionMap, &material.specularMap};
    if (std::all_of(paths.begin(), paths.end(), [](const std::string* p) { return p->empty(); }))
        return nullptr;
    const std::string key = maskKey(material);
    // An entry that holds null is a hit as well, so a failed creation is not tried again while its
    // entry stays.
    if (const auto found = cache.find(key); found != cache.end())
        return found->second.get();

    std::array<QImage, 4> maps;
    // The floor for the case where no named file can be read: the mask is then one pixel of 255s.
    QSize size(1, 1);
    for (size_t c = 0; c < maps.size(); ++c) {
        if (paths[c]->empty())
            continue;
        maps[c] = readTextureImage(*paths[c]);
        if (!maps[c].isNull())
            size = size.expandedTo(maps[c].size());
    }
    const int limit = rhi.resourceLimit(QRhi::TextureSizeMax);
    // Each side is cut on its own: with a limit of 4096, 8192 x 1024 becomes 4096 x 1024.
    size = size.boundedTo(QSize(limit, limit));

    for (QImage& map : maps) {
        if (map.isNull())
            continue;
        // Four bytes per pixel with red first is what the read at 4 * x below relies on.
        map = map.convertToFormat(QImage::Format_RGBA8888);
        if (map.size() != size)
            map = map.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage mask(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = mask.scanLine(y);
        std::array<const uchar*, 4> sources{};
        for (size_t c = 0; c < maps.size(); ++c)
            sources[c] = maps[c].isNull() ? nullptr : maps[c].constScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            for (size_t c = 0; c < 4; ++c)
                row[4 * x + int(c)] = sources[c] ? sources[c][4 * x] : uchar(255);
    }

    std::unique_ptr<QRhiTexture> texture =
        makeTexture(rhi, QRhiTexture::RGBA8, size, 1,
                    QRhiTexture::MipMapped | QRhiTexture::UsedWithGenerateMips);
    if (texture) {
        batch.uploadTexture(texture.get(), mask);
        batch.generateMips(texture.get());
    }
    std::unique_ptr<QRhiTexture>& entry = cache[key];
    entry = std::move(texture);
    return entry.get();
}

} // namespace velloran::app
