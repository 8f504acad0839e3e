/*
 * Starts from the maps built out of the file's vertex values, then asks the images of texture maps
 * for the channel counts still in doubt.
 */
#include "app/document/sceneScalpMaps.h"

#include "app/document/imageChannels.h"
#include "file/GroomFile.h"
#include "file/mapVertexValues.h"
#include "images/loadTexture.h"

#include <exception>

namespace velloran::app {

ScalpMaps sceneScalpMaps(const GroomFile& file,
                         const std::function<std::string(const std::string&)>& resolve) {
    ScalpMaps maps = mapVertexValues(file);
    for (auto& [name, map] : maps) {
        if (map.kind != "texture")
            continue;
        // A map without a record goes to its image as well; a recorded 4 is taken as given, which
        // spares a load.
        auto record = file.maps.find(name);
        if (record != file.maps.end() && record->second.channels == 4)
            continue;
        // The try sits inside the loop, so one unreadable image does not keep the maps after it
        // from being looked at.
        try {
            std::shared_ptr<const Texture> texture = loadTexture(resolve(map.texture));
            if (texture && texture->image())
                map.channels = imageChannels(*texture->image());
        } catch (const std::exception&) {
            // An image that cannot be read keeps the channel count the record gives.
        }
    }
    return maps;
}

} // namespace velloran::app
