#pragma once

#include "reference/ReferenceCamera.h"
#include "reference/ReferencePhotoState.h"
#include "reference/solveReferenceCamera.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace velloran::app {

// The camera a photo is lined up with. Only the rotation, position and focal length are stored.
using PhotoCamera = ReferenceCamera;

// One photo of the reference window.
struct PhotoRecord {
    QString name;
    QString imagePath;
    int width = 0;
    int height = 0;
    QString maskPath; // empty when none
    ReferencePhotoState state;
    PhotoCamera camera;
    bool linedUp = false; // `camera` is valid
    CameraSolve solve;
    QImage image; // null when the file cannot be read
    // The stored entry, compact, when its "state" could not be read: written back unchanged in
    // place of this record, so a newer version's photo survives an edit of its neighbours.
    std::string unreadEntry;
    QString readError; // the state reader's message for that entry
};

// The stored photo list: the photos in tab order, then the entries that were not photo objects,
// kept to be written back after them in their order.
struct PhotoList {
    std::vector<PhotoRecord> photos;
    std::vector<std::string> foreignEntries; // compact JSON
};

struct PhotoListRead {
    PhotoList list;
    // One "name: reason" per entry that could not be read as it stood.
    QStringList problems;
};

// The camera as {"focal_px", "position", "rotation"} (rotation as its three rows).
nlohmann::json cameraToJson(const PhotoCamera& camera);
// The camera of a stored value for a photo of the given size (principal point centred); none
// unless the value holds a 3 x 3 "rotation", a 3-vector "position" of finite numbers and a
// finite "focal_px" above 0. Never throws.
std::optional<PhotoCamera> cameraFromJson(const nlohmann::json& value, int width, int height);

// The compact JSON array of the list, keys sorted; the empty text when it holds nothing.
std::string writePhotoList(const PhotoList& list);
// The list stored in `text`. Text that is no JSON array gives no photos; entries are read as far
// as they can be, with defaults for wrong-typed fields. The records' images are left null.
// Never throws.
PhotoListRead readPhotoList(const std::string& text);

} // namespace velloran::app
