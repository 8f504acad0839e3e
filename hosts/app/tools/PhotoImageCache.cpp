#include "app/tools/PhotoImageCache.h"

#include "images/loadTexture.h"
#include "images/sampleEncodings.h"

#include <QFileInfo>
#include <QSet>

#include <exception>

namespace velloran::app {
namespace {

// The decoded samples as the photo view draws them fastest: premultiplied 32-bit pixels.
QImage displayImage(const Texture::Image& decoded) {
    QImage image(decoded.width, decoded.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const float* rgba = decoded.pixels.data();
    for (int y = 0; y < decoded.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < decoded.width; ++x, rgba += 4)
            line[x] = qPremultiply(
                qRgba(toUnorm8(rgba[0]), toUnorm8(rgba[1]), toUnorm8(rgba[2]), toUnorm8(rgba[3])));
    }
    return image;
}

// Through the texture cache, where the mask preview and Generate find the photo afterwards.
PhotoImageRead decodePhoto(const QString& path) {
    try {
        const std::shared_ptr<const Texture> texture = loadTexture(path.toStdString());
        const std::shared_ptr<const Texture::Image>& decoded = texture->image();
        if (!decoded)
            return {QImage(),
                    QString("cannot read '%1': a UDIM tile set is not a photo").arg(path)};
        QImage image = displayImage(*decoded);
        if (image.isNull())
            return {QImage(), QString("cannot read '%1': no memory for its %2 x %3 pixels")
                                  .arg(path)
                                  .arg(decoded->width)
                                  .arg(decoded->height)};
        return {std::move(image), QString()};
    } catch (const std::exception& error) {
        return {QImage(), QString::fromUtf8(error.what())};
    }
}

// Two names of one file share its entry.
QString resolvedPath(const QFileInfo& info) {
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

PhotoImageRead PhotoImageCache::read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return decodePhoto(info.absoluteFilePath());
    const QString key = resolvedPath(info);
    // The file's time and size are taken before it is read: a change while it decodes is seen
    // on the next read.
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    if (const auto found = entries_.find(key);
        found != entries_.end() && found->second.size == size && found->second.modified == modified)
        return found->second.read;
    ++fileReads_;
    PhotoImageRead read = decodePhoto(info.absoluteFilePath());
    entries_[key] = {size, modified, read};
    return read;
}

void PhotoImageCache::keepOnly(const std::vector<QString>& paths) {
    QSet<QString> kept;
    for (const QString& path : paths)
        kept.insert(resolvedPath(QFileInfo(path)));
    std::erase_if(entries_, [&](const auto& entry) { return !kept.contains(entry.first); });
}

} // namespace velloran::app
