#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace velloran::app {

// A photo's picture as the photo view draws it, or why there is none.
struct PhotoImageRead {
    QImage image;  // null when the file cannot be read
    QString error; // the decoder's message when the image is null
};

// The reference window's photos decoded through the program's decoder and kept while their
// files are unchanged: a replacement of the groom reads its photos from here, and only a file
// that is new, or whose size or modification time changed, is decoded again. User-interface
// thread only.
class PhotoImageCache {
public:
    // The picture of the file at path, decoded on a miss; a failure is kept like a picture,
    // while a missing file is looked for again on every read.
    PhotoImageRead read(const QString& path);
    // Forgets the files of every path but these.
    void keepOnly(const std::vector<QString>& paths);
    // How many times read asked the decoder for a file, so a test sees that a replacement
    // decoded nothing.
    uint64_t fileReads() const { return fileReads_; }

private:
    struct Entry {
        qint64 size = 0;
        QDateTime modified;
        PhotoImageRead read;
    };

    std::map<QString, Entry> entries_; // by resolved path
    uint64_t fileReads_ = 0;
};

} // namespace velloran::app
