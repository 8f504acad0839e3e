#pragma once

#include "fields/ScalpMaps.h"
#include "mesh/BoundsFit.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class ScalpTransfer;
class TexturePaint;

// How transferScalpMaps reads a texture map's image and stores its projected one.
struct MapTransferOptions {
    // Stored image path to the file to read.
    std::function<std::string(const std::string&)> resolveImagePath;
    // Stores a map's projected image and returns the path the map refers to from now on.
    std::function<std::string(const std::string&, const TexturePaint&)> writeProjectedImage;
};

// Carries every vertex and texture map not left alone onto the transfer's new scalp, in name
// order; returns the names carried. A map that cannot be carried keeps what it had and adds
// "map <name> was not projected: <reason>" to `messages` (when given); it never stops the others.
std::vector<std::string> transferScalpMaps(ScalpMaps& maps, const std::set<std::string>& leaveAlone,
                                           const ScalpTransfer& transfer,
                                           const MapTransferOptions& options,
                                           std::vector<std::string>* messages);
std::vector<std::string> transferScalpMaps(ScalpMaps& maps, const std::set<std::string>& leaveAlone,
                                           const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                                           const BoundsFit& transform,
                                           const MapTransferOptions& options,
                                           std::vector<std::string>* messages);

} // namespace velloran
