#include "app/tools/PhotoList.h"

#include "app/tools/photoEntryText.h"
#include "app/tools/photoListJson.h"
#include "reference/detail/JsonCursor.h"

#include <nlohmann/json.hpp>

namespace velloran::app {
namespace {

// The list read without a document, entries the text reader leaves to the full reader parsed
// one by one; none where the text is no JSON array or the reader cannot vouch for its syntax.
std::optional<PhotoListRead> readStreamedPhotoList(const std::string& text) {
    PhotoListRead read;
    velloran::detail::JsonCursor cursor(text);
    if (!cursor.take('['))
        return std::nullopt;
    if (cursor.take(']'))
        return cursor.atEnd() ? std::optional(std::move(read)) : std::nullopt;
    std::size_t index = 0;
    do {
        const std::size_t start = cursor.position();
        PhotoRecord photo;
        if (cursor.peek() == '{' && readPhotoEntryText(cursor, photo)) {
            read.list.photos.push_back(std::move(photo));
        } else {
            velloran::detail::JsonCursor entryEnd(text, start);
            if (!entryEnd.skipValue())
                return std::nullopt;
            const nlohmann::json entry = nlohmann::json::parse(
                text.begin() + std::ptrdiff_t(start),
                text.begin() + std::ptrdiff_t(entryEnd.position()), nullptr, false);
            if (entry.is_discarded())
                return std::nullopt;
            addPhotoListEntry(read, entry, index);
            cursor = entryEnd;
        }
        ++index;
    } while (cursor.take(','));
    if (!cursor.take(']') || !cursor.atEnd())
        return std::nullopt;
    return read;
}

} // namespace

std::string writePhotoList(const PhotoList& list) {
    if (list.photos.empty() && list.foreignEntries.empty())
        return {};
    // Kept entries go back byte for byte.
    std::string text = "[";
    for (const PhotoRecord& photo : list.photos) {
        if (text.size() > 1)
            text += ',';
        if (photo.unreadEntry.empty())
            appendPhotoEntryText(text, photo);
        else
            text += photo.unreadEntry;
    }
    for (const std::string& entry : list.foreignEntries) {
        if (text.size() > 1)
            text += ',';
        text += entry;
    }
    text += ']';
    return text;
}

PhotoListRead readPhotoList(const std::string& text) {
    // Lists this writer wrote read without a document: 2.5 ms instead of 15 ms for 20 photos of
    // 200 landmarks and 50 arrows.
    if (std::optional<PhotoListRead> read = readStreamedPhotoList(text))
        return std::move(*read);
    return readPhotoListDocument(text);
}

} // namespace velloran::app
