#include "app/document/carryVertexMaps.h"

#include "fields/cornerColorsFromVertexMap.h"
#include "file/GroomFile.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

using CornerColors = std::vector<ScalpMesh::Color>;

// The corner colours of each vertex map that fits the mesh and is not the set the mesh holds.
std::map<std::string, CornerColors> changedCorners(const ScalpMaps& maps, const ScalpMesh& mesh) {
    std::map<std::string, CornerColors> changed;
    for (const auto& [name, map] : maps) {
        if (map.kind != "vertices")
            continue;
        const int32_t channels = map.channels == 4 ? 4 : 1;
        // A map of another size (the scalp's topology changed) must not reach setColorSet.
        if (map.values.size() != mesh.points().size() * static_cast<std::size_t>(channels))
            continue;
        CornerColors corners = cornerColorsFromVertexMap(map.values, mesh, channels);
        if (const CornerColors* held = mesh.colorSet(name); held && *held == corners)
            continue;
        changed.emplace(name, std::move(corners));
    }
    return changed;
}

// Whether remadeScalp gives all the file keeps of the mesh: no cage, pieces or refinement
// records, no piece of a whole (the tree, which a copy would share, is not saved).
bool remakeable(const ScalpMesh& mesh) {
    return !mesh.cage() && mesh.pieces().empty() && mesh.refinedLevel() == 0 &&
           mesh.planFaceCount() == 0 && !mesh.isPiece();
}

// The stored scalp made again from its points, triangles, UVs, rest points, polygons and
// subdivision, without colour sets.
std::shared_ptr<ScalpMesh> remadeScalp(const ScalpMesh& stored) {
    auto mesh = std::make_shared<ScalpMesh>(stored.points(), stored.triangles());
    if (!stored.cornerUvs().empty())
        mesh->setCornerUvs(stored.cornerUvs());
    if (!stored.restPoints().empty())
        mesh->setRestPoints(stored.restPoints());
    mesh->setPolygons(stored.polygons());
    mesh->setSubdivision(stored.subdivisionLevels(), stored.subdivisionSource());
    return mesh;
}

// Gives the mesh every colour set of the piece of that name; nothing without such a piece.
void takePieceColors(ScalpMesh& mesh, const ScalpPieceMap& pieces, const std::string& name) {
    auto piece = pieces.find(name);
    if (piece == pieces.end())
        return;
    for (const std::string& set : piece->second->colorSetNames())
        mesh.setColorSet(set, *piece->second->colorSet(set));
}

} // namespace

void carryVertexMaps(GroomFile& file, const ScalpMaps& maps,
                     const std::map<std::string, MapCatalogEntry>& records) {
    if (!file.scalp)
        return;
    const ScalpMesh& stored = *file.scalp;
    auto removed = [&](const std::string& set) {
        auto record = records.find(set);
        return record != records.end() && record->second.kind == "vertices" && !maps.count(set);
    };

    if (file.scalps.empty()) {
        std::map<std::string, CornerColors> changed = changedCorners(maps, stored);
        // A copy copies every stored set, also those about to be replaced; made again, the
        // scalp costs its geometry's hashes instead, the cheaper when no stored set stays.
        std::vector<std::string> sets = stored.colorSetNames();
        bool keepsStoredSet = std::any_of(sets.begin(), sets.end(), [&](const std::string& set) {
            return !removed(set) && !changed.count(set);
        });
        const bool copy = keepsStoredSet || !remakeable(stored);
        std::shared_ptr<ScalpMesh> scalp =
            copy ? std::make_shared<ScalpMesh>(stored) : remadeScalp(stored);
        for (const std::string& set : sets)
            if (copy && removed(set))
                scalp->removeColorSet(set);
        for (auto& [name, corners] : changed)
            scalp->setColorSet(name, std::move(corners));
        file.scalp = std::move(scalp);
        return;
    }

    auto scalp = std::make_shared<ScalpMesh>(stored);
    for (const std::string& set : stored.colorSetNames())
        if (removed(set))
            scalp->removeColorSet(set);
    ExtraScalps extras;
    for (const NamedScalp& extra : file.scalps)
        extras.emplace_back(extra.name, extra.mesh);
    std::shared_ptr<const ScalpMesh> joined = joinScalps(scalp, extras);
    std::shared_ptr<ScalpMesh> working =
        joined == scalp ? scalp : std::make_shared<ScalpMesh>(*joined);
    for (auto& [name, corners] : changedCorners(maps, *working))
        working->setColorSet(name, std::move(corners));
    if (working != scalp) {
        ScalpPieceMap pieces = buildScalpPieces(working);
        takePieceColors(*scalp, pieces, "scalp");
        // The further scalps are the scene's own meshes: each that carries a piece is a copy.
        for (NamedScalp& extra : file.scalps) {
            if (!extra.mesh || !pieces.count(extra.name))
                continue;
            extra.mesh = std::make_shared<ScalpMesh>(*extra.mesh);
            takePieceColors(*extra.mesh, pieces, extra.name);
        }
    }
    file.scalp = std::move(scalp);
}

} // namespace velloran::app
