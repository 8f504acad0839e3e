/*
 * Writes photo annotations as compact JSON and reads them back straight from a JsonCursor, without
 * a document in between. Reading nests callbacks around one cursor: readObject hands over a key,
 * the callback must consume exactly that key's value, and a false at any depth ends the whole
 * read. Keys may come in any order and unknown ones are checked and skipped. Each object tracks
 * its known keys in a bit set of its own, which catches repeats and, for strokes, missing points.
 */
#include "reference/detail/photoAnnotationsJson.h"

#include "guides/detail/compactJson.h"
#include "reference/detail/JsonCursor.h"

#include <limits>

namespace velloran::detail {
namespace {

void appendCoordinates(std::string& out, std::initializer_list<float> values) {
    // The opening bracket serves as the first separator, so the list must hold at least one value.
    const char* separator = "[";
    for (const float value : values) {
        out += separator;
        separator = ",";
        appendJsonNumber(out, static_cast<double>(value));
    }
    out += ']';
}

void appendStrokePoints(std::string& out, const std::vector<PhotoPoint>& points) {
    out += '[';
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            out += ',';
        appendCoordinates(out, {points[i].x, points[i].y});
    }
    out += ']';
}

void appendLandmarks(std::string& out, const MarkerPairs& landmarks) {
    const std::vector<MarkerPoint>& photo = landmarks.sides[0];
    const std::vector<MarkerPoint>& mesh = landmarks.sides[1];
    out += '[';
    // The sides may differ in length, so the entries run to the longer one and the shorter is
    // filled up with null. Two photo points and one mesh point give a second entry with
    // "mesh":null.
    for (std::size_t i = 0; i < std::max(photo.size(), mesh.size()); ++i) {
        if (i > 0)
            out += ',';
        out += "{\"image\":";
        if (i < photo.size())
            appendCoordinates(out, {photo[i].position.x, photo[i].position.y});
        else
            out += "null";
        out += ",\"mesh\":";
        if (i < mesh.size())
            appendCoordinates(out, {mesh[i].position.x, mesh[i].position.y, mesh[i].position.z});
        else
            out += "null";
        out += '}';
    }
    out += ']';
}

const char* jsonBool(bool value) { return value ? "true" : "false"; }

// A member that may come once only: the JSON library keeps the last of repeated keys, which the
// full reader handles.
bool firstTime(unsigned& seen, unsigned member) {
    if (seen & member)
        return false;
    seen |= member;
    return true;
}

// A coordinate as readCoordinate gives it: null as NaN.
bool readStreamedCoordinate(JsonCursor& cursor, float& value) {
    if (cursor.peek() == 'n') {
        value = std::numeric_limits<float>::quiet_NaN();
        return cursor.readNull();
    }
    return cursor.readFloat(value);
}

// A list of coordinates whose first `kept` values go to `values`; `count` is its length.
bool readCoordinateList(JsonCursor& cursor, float* values, std::size_t kept, std::size_t& count) {
    count = 0;
    return cursor.readArray([&] {
        float value = 0.0f;
        if (!readStreamedCoordinate(cursor, value))
            return false;
        // Values past `kept` are still parsed and counted, so bad ones fail the read. [1,2,3] with
        // two kept stores 1 and 2 and sets count to 3.
        if (count < kept)
            values[count] = value;
        ++count;
        return true;
    });
}

// As readStrokePoints over a list or null.
bool readStreamedStrokePoints(JsonCursor& cursor, std::vector<PhotoPoint>& points) {
    // null adds no points and still succeeds.
    if (cursor.peek() == 'n')
        return cursor.readNull();
    return cursor.readArray([&] {
        float xy[2] = {};
        std::size_t count = 0;
        if (!readCoordinateList(cursor, xy, 2, count) || count < 2)
            return false;
        points.push_back({xy[0], xy[1]});
        return true;
    });
}

// An optional flag: absent or null keeps the default.
bool readOptionalBool(JsonCursor& cursor, bool& value) {
    return cursor.peek() == 'n' ? cursor.readNull() : cursor.readBool(value);
}

// One side of the landmark list; a point after a gap is the full reader's error to word.
class StreamedLandmarkSide {
public:
    StreamedLandmarkSide(std::vector<MarkerPoint>& points, std::size_t dimensions)
        : points_(points), dimensions_(dimensions) {}

    // The value of the side's key: null or a coordinate list, a point when long enough.
    bool read(JsonCursor& cursor) {
        if (cursor.peek() == 'n')
            return cursor.readNull();
        std::size_t count = 0;
        if (!readCoordinateList(cursor, coordinates_, dimensions_, count))
            return false;
        // A list that is too short counts as a missing point, not as a failure; extra values are
        // ignored.
        present_ = count >= dimensions_;
        return true;
    }

    // Ends one landmark entry.
    bool finishEntry() {
        const bool present = present_;
        // Reset for the next entry, which would otherwise repeat these coordinates if it lacks the
        // key.
        present_ = false;
        if (!present) {
            hasGap_ = true;
            return true;
        }
        // With entries present, missing, present, the second sets hasGap_ and the third fails
        // here. Appending it would shift it to index 1 and pair it with the wrong partner.
        if (hasGap_)
            return false;
        MarkerPoint point;
        point.position.x = coordinates_[0];
        point.position.y = coordinates_[1];
        if (dimensions_ == 3)
            point.position.z = coordinates_[2];
        points_.push_back(point);
        return true;
    }

private:
    std::vector<MarkerPoint>& points_;
    std::size_t dimensions_;
    // Room for three values, so dimensions_ must not exceed 3.
    float coordinates_[3] = {};
    bool present_ = false;
    bool hasGap_ = false;
};

bool readStreamedLandmarks(JsonCursor& cursor, MarkerPairs& landmarks) {
    // Both sides live outside the callbacks because their gaps must be remembered over the whole
    // list, while `seen` starts anew for each entry.
    StreamedLandmarkSide photo(landmarks.sides[0], 2);
    StreamedLandmarkSide mesh(landmarks.sides[1], 3);
    return cursor.readArray([&] {
        unsigned seen = 0;
        // The entry is finished only after its object has closed, so the two keys may come in
        // either order and an absent one counts as missing.
        return cursor.readObject([&](std::string_view key) {
            if (key == "image")
                return firstTime(seen, 1) && photo.read(cursor);
            if (key == "mesh")
                return firstTime(seen, 2) && mesh.read(cursor);
            return cursor.skipValue();
        }) && photo.finishEntry() &&
               mesh.finishEntry();
    });
}

bool readStreamedArrows(JsonCursor& cursor, std::vector<FlowArrow>& arrows) {
    return cursor.readArray([&] {
        FlowArrow arrow;
        unsigned seen = 0;
        const bool read = cursor.readObject([&](std::string_view key) {
            if (key == "points")
                return firstTime(seen, 1) && readStreamedStrokePoints(cursor, arrow.points);
            if (key == "directed")
                return firstTime(seen, 2) && readOptionalBool(cursor, arrow.directed);
            return cursor.skipValue();
        });
        // The points key is required, though its value may be null, which gives an arrow without
        // points. A missing directed keeps the default.
        if (!read || !(seen & 1))
            return false;
        arrows.push_back(std::move(arrow));
        return true;
    });
}

bool readStreamedMaskStrokes(JsonCursor& cursor, std::vector<MaskStroke>& strokes) {
    return cursor.readArray([&] {
        MaskStroke stroke;
        unsigned seen = 0;
        const bool read = cursor.readObject([&](std::string_view key) {
            if (key == "points")
                return firstTime(seen, 1) && readStreamedStrokePoints(cursor, stroke.points);
            if (key == "include")
                return firstTime(seen, 2) && readOptionalBool(cursor, stroke.include);
            if (key == "radius")
                return firstTime(seen, 4) &&
                       (cursor.peek() == 'n' ? cursor.readNull() : cursor.readFloat(stroke.radius));
            return cursor.skipValue();
        });
        // As for arrows, only points must be there; include and radius keep their defaults when
        // absent or null.
        if (!read || !(seen & 1))
            return false;
        strokes.push_back(std::move(stroke));
        return true;
    });
}

// A list member; null reads as an empty list.
template <class ReadList>
bool readOptionalList(JsonCursor& cursor, ReadList&& readList) {
    return cursor.peek() == 'n' ? cursor.readNull() : readList();
}

} // namespace

void appendPhotoAnnotationsJson(std::string& out, const PhotoAnnotations& annotations) {
    out += "{\"landmarks\":";
    appendLandmarks(out, annotations.landmarks);
    out += ",\"mask_strokes\":[";
    for (std::size_t i = 0; i < annotations.maskStrokes.size(); ++i) {
        const MaskStroke& stroke = annotations.maskStrokes[i];
        // The comma is written together with the opening of each entry but the first.
        out += i > 0 ? ",{\"include\":" : "{\"include\":";
        out += jsonBool(stroke.include);
        out += ",\"points\":";
        appendStrokePoints(out, stroke.points);
        out += ",\"radius\":";
        appendJsonNumber(out, static_cast<double>(stroke.radius));
        out += '}';
    }
    out += "],\"strokes\":[";
    for (std::size_t i = 0; i < annotations.flowArrows.size(); ++i) {
        const FlowArrow& arrow = annotations.flowArrows[i];
        out += i > 0 ? ",{\"directed\":" : "{\"directed\":";
        out += jsonBool(arrow.directed);
        out += ",\"points\":";
        appendStrokePoints(out, arrow.points);
        out += '}';
    }
    out += "]}";
}

bool readPhotoAnnotations(JsonCursor& cursor, PhotoAnnotations& annotations) {
    // Starts from defaults, so absent keys don't keep old content. The lists are then filled in
    // place, and after a false return they may hold part of the data.
    annotations = {};
    unsigned seen = 0;
    return cursor.readObject([&](std::string_view key) {
        if (key == "landmarks")
            return firstTime(seen, 1) && readOptionalList(cursor, [&] {
                       return readStreamedLandmarks(cursor, annotations.landmarks);
                   });
        // The flow arrows go under "strokes", the same key the writer uses; mask strokes have
        // their own.
        if (key == "strokes")
            return firstTime(seen, 2) && readOptionalList(cursor, [&] {
                       return readStreamedArrows(cursor, annotations.flowArrows);
                   });
        if (key == "mask_strokes")
            return firstTime(seen, 4) && readOptionalList(cursor, [&] {
                       return readStreamedMaskStrokes(cursor, annotations.maskStrokes);
                   });
        return cursor.skipValue();
    });
}

} // namespace velloran::detail
