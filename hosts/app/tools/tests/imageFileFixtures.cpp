/*
 * Gives image tests two helpers: one writes raw bytes to a file, the other decodes a file and
 * hands back the text of the exception thrown.
 */
#include "imageFileFixtures.h"

#include "images/decodeImage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <exception>

namespace velloran::app::toolstest {

QString decoderMessage(const QString& path) {
    try {
        decodeImage(path.toStdString());
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    ADD_FAILURE() << "the decoder read " << path.toStdString();
    return {};
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace velloran::app::toolstest
