/*
 * Copies a scalp and writes the painted vertex maps into the copy as colour sets, so the shared
 * original stays as it was. Each map goes through one routine that takes it at full size, pads it
 * if it ends at a piece boundary, or reports it. The preview goes through the same routine after
 * the stored maps.
 */
#include "fields/scalpWithVertexMaps.h"

#include "fields/cornerColorsFromVertexMap.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>

namespace velloran {

namespace {

// A map painted while the scalp held only its first pieces: extended with zeros (alpha 1) to the
// whole scalp. False when the values end at no piece boundary.
bool padToLeadingPieces(const ScalpMesh& scalp, std::vector<float>& values, std::size_t channels,
                        std::size_t total) {
    std::size_t covered = 0;
    // Sums the pieces in order until the sum equals the map's size. With pieces of 100 and 50
    // points, a gray map of 100 values matches after the first piece and grows to 150; one of 120
    // matches nowhere and is left untouched.
    for (const ScalpPiece& piece : scalp.pieces()) {
        covered += channels * static_cast<std::size_t>(piece.pointCount);
        if (covered != values.size())
            continue;
        const std::size_t painted = values.size();
        values.resize(total, 0.0f);
        // The painted size is a multiple of 4 here, so painted + 3 is the alpha of the first added
        // vertex.
        if (channels == 4)
            for (std::size_t i = painted + 3; i < total; i += 4)
                values[i] = 1.0f;
        return true;
    }
    return false;
}

void applyVertexMap(ScalpMesh& scalp, const std::string& name, const std::vector<float>& values,
                    int32_t channels, std::vector<std::string>* messages) {
    // Any count other than 4 is treated as gray, so the conversion below gets only channel counts
    // it accepts.
    const std::size_t c = channels == 4 ? 4 : 1;
    const std::size_t vertices = scalp.points().size();
    const std::size_t total = c * vertices;
    if (values.size() == total) {
        scalp.setColorSet(name, cornerColorsFromVertexMap(values, scalp, static_cast<int32_t>(c)));
        return;
    }
    if (values.size() < total && !scalp.pieces().empty()) {
        std::vector<float> padded = values;
        if (padToLeadingPieces(scalp, padded, c, total)) {
            scalp.setColorSet(name,
                              cornerColorsFromVertexMap(padded, scalp, static_cast<int32_t>(c)));
            return;
        }
    }
    if (messages != nullptr)
        messages->push_back("map '" + name + "' was painted on a scalp with " +
                            std::to_string(values.size() / c) + " vertices; this one has " +
                            std::to_string(vertices) +
                            " (convert it to a texture or guide layer on the old scalp, or fill "
                            "it anew)");
}

} // namespace

std::shared_ptr<const ScalpMesh>
scalpWithVertexMaps(std::shared_ptr<const ScalpMesh> scalp, const ScalpMaps& maps,
                    const std::string& previewName, const std::vector<float>* previewValues,
                    std::vector<std::string>* messages, int32_t previewChannels) {
    if (!scalp)
        return scalp;
    const bool anyVertexMap = std::any_of(maps.begin(), maps.end(), [](const auto& entry) {
        return entry.second.kind == "vertices";
    });
    if (previewValues == nullptr && !anyVertexMap)
        return scalp;
    auto copy = std::make_shared<ScalpMesh>(*scalp);
    // The stored map under the preview's name is skipped even if the preview then fails to fit, so
    // it neither shows nor adds a message of its own.
    for (const auto& [name, map] : maps)
        if (map.kind == "vertices" && !(previewValues != nullptr && name == previewName))
            applyVertexMap(*copy, name, map.values, map.channels, messages);
    if (previewValues != nullptr)
        applyVertexMap(*copy, previewName, *previewValues, previewChannels, messages);
    return copy;
}

} // namespace velloran
