/*
 * Fills the scalp maps by walking the groom's catalogue: texture entries carry their reference
 * over, and vertex entries are computed from the scalp's colour set of the same name.
 */
#include "file/mapVertexValues.h"

#include "fields/vertexValuesFromCorners.h"
#include "file/GroomFile.h"
#include "images/mapChannels.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

ScalpMaps mapVertexValues(const GroomFile& groom) {
    ScalpMaps maps;
    for (const auto& [name, entry] : groom.maps) {
        if (entry.kind == "texture") {
            maps[name] = ScalpMap{"texture", {}, entry.texture, entry.channels == 4 ? 4 : 1};
            continue;
        }
        if (entry.kind != "vertices" || !groom.scalp)
            continue;
        const std::vector<ScalpMesh::Color>* colors = groom.scalp->colorSet(name);
        if (colors == nullptr || colors->size() != 3 * groom.scalp->triangles().size())
            continue;
        VertexValues vertex = vertexValuesFromCorners(*groom.scalp, *colors);
        // Grey colours come back as one channel and are widened when the entry asks for four. The
        // reverse is not done: four channels stay four.
        if (entry.channels == 4 && vertex.channels == 1) {
            vertex.values = convertMapChannels(vertex.values, 1, 4);
            vertex.channels = 4;
        }
        maps[name] = ScalpMap{"vertices", std::move(vertex.values), {}, vertex.channels};
    }
    return maps;
}

} // namespace velloran
