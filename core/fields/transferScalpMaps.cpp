/*
 * Moves scalp maps from an old scalp to a new one, in place. Vertex maps get newly projected
 * values, and texture maps get the path of a newly written image. Each map is handled on its own,
 * so one that fails is reported while the others still move, and the caller gets the names of
 * those that did.
 */
#include "fields/transferScalpMaps.h"

#include "images/Texture.h"
#include "images/loadTexture.h"
#include "images/projectTexture.h"
#include "images/projectVertexMap.h"
#include "images/textureHash.h"
#include "mesh/ScalpTransfer.h"

#include <exception>
#include <stdexcept>

namespace velloran {

namespace {

// The new image path of a texture map; the image check comes before the writer check, and both
// before anything is loaded.
std::string projectedImagePath(const std::string& name, const ScalpMap& map, int32_t channels,
                               const ScalpTransfer& transfer, const MapTransferOptions& options) {
    // Stays empty when the map names no image or there is no resolver, which the next check treats
    // as a missing image.
    const std::string file = !map.texture.empty() && options.resolveImagePath
                                 ? options.resolveImagePath(map.texture)
                                 : std::string();
    // A hash of 0 stands for a file that could not be read.
    if (file.empty() || textureHash(file) == 0)
        throw std::runtime_error("its image is missing (" +
                                 (map.texture.empty() ? "no file" : file) + ")");
    if (!options.writeProjectedImage)
        throw std::runtime_error("nowhere to write its projected image");
    // Writing comes last, so a failure while loading or projecting leaves no new image behind.
    const TexturePaint paint = projectTexture(*loadTexture(file), channels, transfer, 0, 0);
    return options.writeProjectedImage(name, paint);
}

} // namespace

std::vector<std::string> transferScalpMaps(ScalpMaps& maps, const std::set<std::string>& leaveAlone,
                                           const ScalpTransfer& transfer,
                                           const MapTransferOptions& options,
                                           std::vector<std::string>* messages) {
    std::vector<std::string> carried;
    for (auto& [name, map] : maps) {
        // Maps skipped here appear neither in the result nor in the messages.
        if (leaveAlone.count(name) || (map.kind != "vertices" && map.kind != "texture"))
            continue;
        // A count other than 4 is projected as one channel; the count stored in the map is not
        // changed.
        const int32_t channels = map.channels == 4 ? 4 : 1;
        // The try sits inside the loop so that an exception ends only the current map. Each
        // assignment happens after its projection has returned, so a map that throws keeps its old
        // values or path.
        try {
            if (map.kind == "vertices")
                map.values = projectVertexMap(map.values, channels, transfer);
            else
                map.texture = projectedImagePath(name, map, channels, transfer, options);
            carried.push_back(name);
        } catch (const std::exception& e) {
            if (messages)
                messages->push_back("map " + name + " was not projected: " + e.what());
        }
    }
    return carried;
}

std::vector<std::string> transferScalpMaps(ScalpMaps& maps, const std::set<std::string>& leaveAlone,
                                           const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                                           const BoundsFit& transform,
                                           const MapTransferOptions& options,
                                           std::vector<std::string>* messages) {
    // The transfer between the two scalps is built once and shared by all the maps. The temporary
    // lives until the call returns, which is as long as the other overload uses it.
    return transferScalpMaps(maps, leaveAlone, ScalpTransfer(oldScalp, newScalp, transform),
                             options, messages);
}

} // namespace velloran
