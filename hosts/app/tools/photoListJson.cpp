/*
 * Reads the stored photo list from a JSON document and converts cameras to and from JSON. Each
 * array element goes through addPhotoListEntry, which makes a photo of an object and keeps
 * anything else as its dumped text. The reasons found in one entry are joined into a single line
 * of the result's problems, so a bad name or size costs that member and not the list. A camera
 * that does not fit is no problem: the photo just is not lined up.
 */
#include "app/tools/photoListJson.h"

#include "reference/detail/photoAnnotationsJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <limits>

namespace velloran::app {
namespace {

using nlohmann::json;

// The finite number at `index` of an array of at least `size` elements.
bool finiteElement(const json& array, std::size_t index, double& out) {
    // The order of the checks matters: indexing a const array past its end is undefined in the
    // JSON library, so the size is tested first. Whole numbers count as numbers too.
    if (!array.is_array() || index >= array.size() || !array[index].is_number())
        return false;
    out = array[index].get<double>();
    return std::isfinite(out);
}

// The pointer looks into object and is good only while that stays alive and unchanged. A value
// that is no object has no members to find and gives null.
const json* findMember(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Collects why one stored entry could not be read as it stood.
class EntryProblems {
public:
    void add(const std::string& reason) { reasons_.push_back(reason); }
    bool empty() const { return reasons_.empty(); }
    // Gives one line for the entry, such as: front: "width" is not a size in pixels; "height" is
    // not a size in pixels.
    QString text(const QString& name) const {
        QStringList reasons;
        for (const std::string& reason : reasons_)
            reasons << QString::fromStdString(reason);
        return name + ": " + reasons.join("; ");
    }

private:
    std::vector<std::string> reasons_;
};

// A missing member gives an empty text without a problem; a member of another type, null included,
// gives an empty text and a problem.
QString textMember(const json& entry, const char* key, EntryProblems& problems) {
    const json* value = findMember(entry, key);
    if (!value)
        return {};
    if (!value->is_string()) {
        problems.add(std::string("\"") + key + "\" is not a text");
        return {};
    }
    return QString::fromStdString(value->get<std::string>());
}

// A pixel size: a whole number from 0 to the largest int, else 0.
int sizeMember(const json& entry, const char* key, EntryProblems& problems) {
    const json* value = findMember(entry, key);
    if (!value)
        return 0;
    if (value->is_number()) {
        const double number = value->get<double>();
        // 800 and 800.0 both give 800, while 800.5, -1 and 3e9 fall through to the problem below.
        // The upper bound also keeps the cast within the range of int.
        if (number >= 0.0 && number <= double(std::numeric_limits<int>::max()) &&
            number == std::floor(number))
            return int(number);
    }
    problems.add(std::string("\"") + key + "\" is not a size in pixels");
    return 0;
}

// Reads one photo object; a "state" the reader rejects keeps the whole entry for writing back.
PhotoRecord readPhotoEntry(const json& entry, EntryProblems& problems) {
    PhotoRecord photo;
    photo.name = textMember(entry, "name", problems);
    photo.imagePath = textMember(entry, "image", problems);
    photo.width = sizeMember(entry, "width", problems);
    photo.height = sizeMember(entry, "height", problems);
    // The writer stores null for a photo without a mask, so a mask that is not a text is passed
    // over without a problem.
    if (const json* mask = findMember(entry, "mask"); mask && mask->is_string())
        photo.maskPath = QString::fromStdString(mask->get<std::string>());
    if (const json* state = findMember(entry, "state")) {
        try {
            photo.state.load(velloran::detail::photoAnnotationsFromJson(*state));
        } catch (const std::exception& error) {
            // Returning from here leaves the camera unread, so the photo is not marked as lined
            // up. The readError set with it is what makes ReferenceWindow refuse edits to the
            // photo.
            photo.unreadEntry = entry.dump();
            photo.readError = QString::fromStdString(error.what());
            problems.add(error.what());
            return photo;
        }
    }
    const json* camera = findMember(entry, "camera");
    // A missing camera is passed on as null, which cameraFromJson turns down like any other value
    // that is no object.
    if (std::optional<PhotoCamera> read =
            cameraFromJson(camera ? *camera : json(nullptr), photo.width, photo.height)) {
        photo.camera = *read;
        photo.linedUp = true;
    }
    return photo;
}

QString entryName(const json& entry, std::size_t index) {
    if (entry.is_object())
        if (const json* name = findMember(entry, "name");
            name && name->is_string() && !name->get<std::string>().empty())
            return QString::fromStdString(name->get<std::string>());
    // Counts from 1, so a nameless entry at index 0 is called photo 1.
    return QString("photo %1").arg(index + 1);
}

} // namespace

// The library's default object sorts its keys, so a dump gives focal_px, position, rotation
// whatever the order of the assignments here; appendCameraText writes that same order by hand.
nlohmann::json cameraToJson(const PhotoCamera& camera) {
    json rotation = json::array();
    for (int row = 0; row < 3; ++row)
        rotation.push_back(json::array(
            {camera.rotation[row][0], camera.rotation[row][1], camera.rotation[row][2]}));
    json object = json::object();
    object["rotation"] = rotation;
    object["position"] = json::array({camera.position.x, camera.position.y, camera.position.z});
    object["focal_px"] = camera.focalPx;
    return object;
}

// All or nothing: one missing, non-numeric or non-finite value gives no camera. Lists longer than
// three are accepted and their extra elements ignored. The image size is passed in because the
// stored camera does not hold it.
std::optional<PhotoCamera> cameraFromJson(const nlohmann::json& value, int width, int height) {
    if (!value.is_object())
        return std::nullopt;
    const json* rotation = findMember(value, "rotation");
    const json* position = findMember(value, "position");
    const json* focal = findMember(value, "focal_px");
    if (!rotation || !position || !focal || !rotation->is_array() || rotation->size() < 3)
        return std::nullopt;
    PhotoCamera camera;
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            if (!finiteElement((*rotation)[row], column, camera.rotation[row][column]))
                return std::nullopt;
    // Pointers to the three coordinates let one loop fill them by index.
    double* centre[3] = {&camera.position.x, &camera.position.y, &camera.position.z};
    for (std::size_t i = 0; i < 3; ++i)
        if (!finiteElement(*position, i, *centre[i]))
            return std::nullopt;
    // Focal length 0 would project every point onto the principal point.
    if (!focal->is_number())
        return std::nullopt;
    camera.focalPx = focal->get<double>();
    if (!std::isfinite(camera.focalPx) || camera.focalPx <= 0.0)
        return std::nullopt;
    camera.imageWidth = width;
    camera.imageHeight = height;
    return camera;
}

void addPhotoListEntry(PhotoListRead& read, const nlohmann::json& entry, std::size_t index) {
    EntryProblems problems;
    if (entry.is_object()) {
        read.list.photos.push_back(readPhotoEntry(entry, problems));
    } else {
        read.list.foreignEntries.push_back(entry.dump());
        problems.add("not a photo entry, kept as it is");
    }
    if (!problems.empty())
        read.problems << problems.text(entryName(entry, index));
}

PhotoListRead readPhotoListDocument(const std::string& text) {
    PhotoListRead read;
    // An empty text is an empty list without a problem; without this exit it would be reported as
    // not being an array.
    if (text.empty())
        return read;
    // With exceptions turned off, broken text gives a discarded value, which is no array, so the
    // check below covers both broken text and JSON of another kind.
    const json stored = json::parse(text, nullptr, false);
    if (!stored.is_array()) {
        read.problems << "the stored photo list is not a JSON array";
        return read;
    }
    for (std::size_t i = 0; i < stored.size(); ++i)
        addPhotoListEntry(read, stored[i], i);
    return read;
}

} // namespace velloran::app
