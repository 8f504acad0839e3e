/*
 * Writes a photo entry as compact JSON text and reads that shape back through a cursor, taking the
 * members in whatever order they come. The reader is strict: a repeated key or a badly formed
 * value makes it return false, and the entry is then one for the full reader. Annotations and
 * camera are gathered in locals and reach the photo only once the whole object has been read.
 * Name, paths and sizes are written straight into it, so after a false the photo may be partly
 * filled.
 */
#include "app/tools/photoEntryText.h"

#include "guides/detail/compactJson.h"
#include "reference/detail/JsonCursor.h"
#include "reference/detail/photoAnnotationsJson.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace velloran::app {
namespace {

using velloran::detail::JsonCursor;

void appendQString(std::string& out, const QString& text) {
    velloran::detail::appendJsonString(out, text.toStdString());
}

// A member that may come once only; the JSON library keeps the last of repeated keys, which the
// full reader handles.
bool firstMemberTime(unsigned& seen, unsigned member) {
    // Each member owns one bit: with seen at 3, member 2 is refused, while member 4 is accepted
    // and makes it 7.
    if (seen & member)
        return false;
    seen |= member;
    return true;
}

// The scratch string belongs to the caller, so one buffer serves all the texts of an entry.
bool readQString(JsonCursor& cursor, std::string& scratch, QString& text) {
    if (!cursor.readString(scratch))
        return false;
    text = QString::fromStdString(scratch);
    return true;
}

// A whole number from 0 to the largest int; anything else is a problem for the full reader.
bool readPixelSize(JsonCursor& cursor, int& size) {
    double number = 0.0;
    // 12 and 12.0 pass, 12.5 and -1 do not. The range is checked before the cast, because
    // converting a double that does not fit an int is undefined.
    if (!cursor.readDouble(number) || number < 0.0 ||
        number > double(std::numeric_limits<int>::max()) || number != std::floor(number))
        return false;
    size = int(number);
    return true;
}

// `count` numbers in a list.
bool readNumbers(JsonCursor& cursor, double* numbers, std::size_t count) {
    std::size_t read = 0;
    // An element too many makes the callback return false before anything is written past the end
    // of numbers; a list that is too short is caught by the count afterwards.
    return cursor.readArray([&] { return read < count && cursor.readDouble(numbers[read++]); }) &&
           read == count;
}

// The stored camera's fields in the writer's shape; `complete` when all three were there.
struct StoredCamera {
    PhotoCamera camera;
    bool complete = false;
};

// Returns whether the object could be read, which is separate from complete: an object that lacks
// a field still reads well, and the photo is then simply not lined up.
bool readStoredCamera(JsonCursor& cursor, StoredCamera& stored) {
    unsigned seen = 0;
    PhotoCamera& camera = stored.camera;
    const bool read = cursor.readObject([&](std::string_view key) {
        if (key == "focal_px")
            return firstMemberTime(seen, 1) && cursor.readDouble(camera.focalPx);
        if (key == "position") {
            double position[3] = {};
            if (!firstMemberTime(seen, 2) || !readNumbers(cursor, position, 3))
                return false;
            camera.position = {position[0], position[1], position[2]};
            return true;
        }
        if (key == "rotation") {
            std::size_t row = 0;
            // A fourth row fails at row < 3, before rotation is indexed, and sends the entry to
            // the full reader; cameraFromJson there accepts the longer list and ignores the extra
            // row.
            return firstMemberTime(seen, 4) && cursor.readArray([&] {
                return row < 3 && readNumbers(cursor, camera.rotation[row++].data(), 3);
            }) && row == 3;
        }
        return cursor.skipValue();
    });
    // The three bits add up to 1 + 2 + 4 = 7, so one missing field leaves complete false.
    stored.complete = seen == 7;
    return read;
}

} // namespace

void appendCameraText(std::string& out, const PhotoCamera& camera) {
    out += "{\"focal_px\":";
    velloran::detail::appendJsonNumber(out, camera.focalPx);
    out += ",\"position\":[";
    velloran::detail::appendJsonNumber(out, camera.position.x);
    out += ',';
    velloran::detail::appendJsonNumber(out, camera.position.y);
    out += ',';
    velloran::detail::appendJsonNumber(out, camera.position.z);
    out += "],\"rotation\":[";
    for (int row = 0; row < 3; ++row) {
        out += row > 0 ? ",[" : "[";
        for (int column = 0; column < 3; ++column) {
            if (column > 0)
                out += ',';
            velloran::detail::appendJsonNumber(out, camera.rotation[row][column]);
        }
        out += ']';
    }
    out += "]}";
}

// The commas are part of the key texts, so a new member has to bring its own and go in at its
// sorted place.
void appendPhotoEntryText(std::string& out, const PhotoRecord& photo) {
    out += "{\"camera\":";
    if (photo.linedUp)
        appendCameraText(out, photo.camera);
    else
        out += "null";
    out += ",\"height\":";
    velloran::detail::appendJsonInteger(out, int64_t(photo.height));
    out += ",\"image\":";
    appendQString(out, photo.imagePath);
    out += ",\"mask\":";
    if (photo.maskPath.isEmpty())
        out += "null";
    else
        appendQString(out, photo.maskPath);
    out += ",\"name\":";
    appendQString(out, photo.name);
    out += ",\"state\":";
    velloran::detail::appendPhotoAnnotationsJson(out, photo.state.annotations());
    out += ",\"width\":";
    velloran::detail::appendJsonInteger(out, int64_t(photo.width));
    out += '}';
}

bool readPhotoEntryText(JsonCursor& cursor, PhotoRecord& photo) {
    unsigned seen = 0;
    std::string scratch;
    PhotoAnnotations annotations;
    StoredCamera stored;
    const bool read = cursor.readObject([&](std::string_view key) {
        if (key == "name")
            return firstMemberTime(seen, 1) && readQString(cursor, scratch, photo.name);
        if (key == "image")
            return firstMemberTime(seen, 2) && readQString(cursor, scratch, photo.imagePath);
        if (key == "width")
            return firstMemberTime(seen, 4) && readPixelSize(cursor, photo.width);
        if (key == "height")
            return firstMemberTime(seen, 8) && readPixelSize(cursor, photo.height);
        if (key == "mask") {
            // Only a text is a mask; anything else is no mask and no problem.
            if (!firstMemberTime(seen, 16))
                return false;
            return cursor.peek() == '"' ? readQString(cursor, scratch, photo.maskPath)
                                        : cursor.skipValue();
        }
        if (key == "state")
            return firstMemberTime(seen, 32) &&
                   velloran::detail::readPhotoAnnotations(cursor, annotations);
        if (key == "camera") {
            // A camera that is no object is not lined up, as one without a field.
            if (!firstMemberTime(seen, 64))
                return false;
            return cursor.peek() == '{' ? readStoredCamera(cursor, stored) : cursor.skipValue();
        }
        // An unknown member is passed over with its whole value, which leaves the cursor ready for
        // the next key; nothing of it is kept in the photo.
        return cursor.skipValue();
    });
    if (!read)
        return false;
    // Without a state member the photo keeps the state it came with.
    if (seen & 32)
        photo.state.load(std::move(annotations));
    // Focal length 0 would project every point onto the principal point.
    if (stored.complete && stored.camera.focalPx > 0.0) {
        photo.camera = stored.camera;
        // The size is copied here and not while the camera is read: with sorted keys, camera comes
        // before height and width, which would not have been read yet.
        photo.camera.imageWidth = photo.width;
        photo.camera.imageHeight = photo.height;
        photo.linedUp = true;
    }
    return true;
}

} // namespace velloran::app
