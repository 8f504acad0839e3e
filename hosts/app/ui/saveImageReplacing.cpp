/*
 * Encodes the image in memory, then hands the finished bytes to writeFileReplacing; an encoder's
 * refusal and a thrown error both end as false.
 */
#include "app/ui/saveImageReplacing.h"

#include "strands/replaceFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <filesystem>
#include <ostream>
#include <stdexcept>

namespace velloran::app {

bool saveImageReplacing(const QImage& image, const QString& path) {
    // Encoded first, so that an encoder's failure never reaches the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The part after the last dot picks the encoder, lower-cased first: "Shot.PNG" and "shot.png"
    // both ask for "png".
    QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(image))
        return false;
    try {
        writeFileReplacing(std::filesystem::path(QFile::encodeName(path).toStdString()),
                           [&](std::ostream& out) { out.write(bytes.constData(), bytes.size()); });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace velloran::app
