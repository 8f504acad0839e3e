/*
 * Carries a groom over to another scalp mesh by building a complete second scene and swapping it
 * in at the end. A snapshot copied from the document feeds a static function, which sends guides,
 * parts, flow and maps through one shared ScalpTransfer. Exceptions from the mapping, the sections
 * and the scene's construction become refusal text in the result, so the document's current scene
 * stays in place until the landing. The landing then replaces the scene and drops the state that
 * belonged to the old scalp. Snapshot, move and landing have to run in that order.
 */
#include "app/document/GroomDocument.h"

#include "app/document/forwardSlashes.h"
#include "app/document/sceneScalpMaps.h"

#include "fields/ScalpMaps.h"
#include "fields/cornerColorsFromVertexMap.h"
#include "fields/transferScalpMaps.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/TransferMethod.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace velloran::app {
namespace {

// A null mesh counts as one without triangles, so this check also guards the dereferences that
// follow it.
bool hasTriangleFaces(const std::shared_ptr<const ScalpMesh>& mesh) {
    return mesh && !mesh->triangles().empty();
}

void note(std::vector<std::string>* messages, std::string text) {
    if (messages)
        messages->push_back(std::move(text));
}

// The new scalp as the moved groom holds it: its points, triangles, UVs and colour sets, and
// every carried vertex map of its point count as a colour set of the map's name.
std::shared_ptr<ScalpMesh> movedScalp(const ScalpMesh& newScalp, const ScalpMaps& maps) {
    auto mesh = std::make_shared<ScalpMesh>(newScalp.points(), newScalp.triangles());
    if (!newScalp.cornerUvs().empty())
        mesh->setCornerUvs(newScalp.cornerUvs());
    // The scalp's own colour sets go in first, so a carried map of the same name is set after
    // them.
    for (const std::string& name : newScalp.colorSetNames())
        mesh->setColorSet(name, *newScalp.colorSet(name));
    for (const auto& [name, map] : maps) {
        // Four channels count as four and any other number as one: on 500 points a gray map needs
        // 500 values and a colour map 2000. A map of another length is left out of the colour
        // sets.
        const std::size_t channels = map.channels == 4 ? 4 : 1;
        if (map.kind == "vertices" && map.values.size() == mesh->points().size() * channels)
            mesh->setColorSet(name, cornerColorsFromVertexMap(map.values, *mesh, map.channels));
    }
    return mesh;
}

} // namespace

// Defined here, where GroomScene is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to destroy it.
GroomDocument::MovedGroom::MovedGroom() = default;
GroomDocument::MovedGroom::MovedGroom(MovedGroom&&) noexcept = default;
GroomDocument::MovedGroom& GroomDocument::MovedGroom::operator=(MovedGroom&&) noexcept = default;
GroomDocument::MovedGroom::~MovedGroom() = default;

GroomDocument::TransferSource GroomDocument::transferSource() {
    // Has to come before currentFile, which takes the document's graph: a value still held by a
    // drag would otherwise be missing from the moved groom.
    flushPendingParam();
    TransferSource source;
    source.image = currentFile();
    source.oldScalp = scene->file().scalp;
    const GroomSession& groom = session();
    source.maps = groom.scalpMaps();
    source.markers = markers();
    source.scaleMode = groom.groom().scaleSource;
    source.scaleFactor = groom.scaleFactor();
    // The scene's search places, copied: the document's own resolver reads the live scene.
    GroomFile places;
    places.searchPaths = scene->file().searchPaths;
    places.baseDir = scene->file().baseDir;
    // The groom's folder is read now, while the closure is made, so resolving a reference later
    // asks nothing of the document.
    source.resolveImage = [places = std::move(places),
                           folder = groomFolder()](const std::string& reference) {
        return forwardSlashes(places.resolvePath(forwardSlashes(reference), folder));
    };
    source.writeImage = transferImageWriter();
    return source;
}

// Builds the mapping first, since every section goes through it, then rewrites the sections of its
// own copy of the groom file and makes a scene from that copy. The result has no scene until the
// end, so each early return carries just a refusal or a stop and the losses so far.
GroomDocument::MovedGroom GroomDocument::moveGroom(TransferSource source,
                                                   std::shared_ptr<const ScalpMesh> newScalp,
                                                   const TransferOptions& options, bool projectMaps,
                                                   const MoveProgress& progress) {
    constexpr std::size_t steps = 3;
    MovedGroom result;
    std::vector<std::string>* messages = &result.losses;
    // Moves the captured result out, losses included, so a call must be returned at once: result
    // and the messages pointer into it are spent afterwards.
    const auto refuse = [&result](std::string why) {
        result.refused = std::move(why);
        return std::move(result);
    };
    // Without a callback the move runs through. With one it reports (1, 3) after the mapping, (2,
    // 3) after guides, parts and flow, and (3, 3) after the maps; building the scene comes later
    // and can't be stopped.
    const auto stopsAfter = [&progress, &result](std::size_t step) {
        result.stopped = progress && !progress(step, steps);
        return result.stopped;
    };
    if (!hasTriangleFaces(newScalp))
        return refuse("the new scalp has no triangles");
    const std::shared_ptr<const ScalpMesh> oldScalp = source.oldScalp;
    if (!hasTriangleFaces(oldScalp))
        return refuse("the groom has no scalp to move from");

    const ScaleMode scaleMode = source.scaleMode;
    TransferOptions chosen = options;
    // Under these two conditions the guides keep their lengths in the mapping, and the change of
    // size goes into the scale factor worked out further down.
    if (chosen.fitToScalpSize && scaleMode != ScaleMode::off)
        chosen.keepGuideLengths = true;
    // Pairs given by the caller win; the groom's own fill in only for a method that uses markers.
    if (usesMarkers(chosen.method) && chosen.markers.empty())
        chosen.markers = source.markers;

    // Optional, so that the mapping can be constructed inside the try block and still be used
    // after it.
    std::optional<ScalpTransfer> transfer;
    try {
        if (!chosen.markers.empty())
            chosen.markers = markerPointPairs(chosen.markers, *oldScalp, *newScalp);
        transfer.emplace(*oldScalp, *newScalp, chosen, messages);
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
    if (stopsAfter(1))
        return result;

    // Only the image and the maps are moved out of the source; its scale factor and image
    // functions are still read below.
    GroomFile image = std::move(source.image);
    if (!chosen.markers.empty())
        image.transferMarkers = chosen.markers;
    ScalpMaps maps = std::move(source.maps);

    std::shared_ptr<ScalpMesh> mesh;
    try {
        if (!image.hierarchy.empty()) {
            GuideHierarchy guides = readGuideHierarchy(image.hierarchy);
            guides.setWidthScale(static_cast<float>(source.scaleFactor));
            guides.transfer(*transfer);
            image.hierarchy = writeGuideHierarchy(guides);
        }
        if (!image.parts.empty()) {
            const PartSet parts = readPartSet(image.parts);
            const PartSet moved = parts.transfer(*transfer);
            if (moved.parts.size() < parts.parts.size())
                note(messages, "some parts fell apart on the new scalp and were dropped");
            // A set with nothing left is stored as empty text, which the check above reads as no
            // parts at all on a later move.
            image.parts = moved.parts.empty() ? std::string() : writePartSet(moved);
        }
        if (!image.flow.empty()) {
            const FlowSet flow = readFlowSet(image.flow);
            const FlowSet moved = flow.transfer(*transfer);
            if (moved.pins.size() < flow.pins.size() || moved.sinks.size() < flow.sinks.size())
                note(messages, "some flow arrows did not fit the new scalp and were dropped");
            image.flow = moved.empty() ? std::string() : writeFlowSet(moved);
        }
        if (const uint64_t unmatched = transfer->unmatchedUvCount(); unmatched > 0)
            note(messages, std::to_string(unmatched) +
                               " roots found no matching UV on the new scalp and went to the "
                               "closest point");
        // The last stop before the image writer is handed out. A stop at step 3 does not take back
        // images the projection has written by then.
        if (stopsAfter(2))
            return result;
        if (projectMaps) {
            transferScalpMaps(maps, {}, *transfer,
                              MapTransferOptions{source.resolveImage, source.writeImage}, messages);
        } else {
            // Vertex maps hold values per point of the old scalp, so they can't be kept without
            // projection; other kinds stay. The note reads the name before erase destroys the
            // entry, and erase returns the next one.
            for (auto it = maps.begin(); it != maps.end();) {
                if (it->second.kind != "vertices") {
                    ++it;
                    continue;
                }
                note(messages, "the vertex map " + it->first + " was dropped (not projected)");
                it = maps.erase(it);
            }
        }
        mesh = movedScalp(*newScalp, maps);
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
    if (stopsAfter(3))
        return result;

    // Guide layers keep their records, while the records of scalp maps are made anew from the
    // moved maps. A scalp map named like a guide layer replaces its record.
    std::map<std::string, MapCatalogEntry> catalog;
    for (const auto& [name, entry] : image.maps)
        if (entry.kind == "guides")
            catalog[name] = entry;
    for (auto& [name, entry] : buildScalpMapLayers(maps))
        catalog[name] = std::move(entry);
    image.maps = std::move(catalog);

    const double oldArea = oldScalp->restArea();
    const double newArea = mesh->restArea();
    image.scalp = mesh;
    image.topology = mesh->topologyHash();
    // The caches and simulation bakes belong to the old scalp, so they are dropped, and following
    // is switched off along with them.
    image.scalpCache = {};
    image.guideCache = {};
    image.followScalp = false;
    image.simCaches.clear();
    double scale = source.scaleFactor;
    // Area grows with the square of length, hence the root. With a factor of 1 and an area going
    // from 100 to 400, scale becomes 2 and the reference 400 / 4 = 100; without fitting, scale
    // stays 1 and the reference is 400. An area of zero leaves the factor alone.
    if (options.fitToScalpSize && scaleMode != ScaleMode::off && oldArea > 0.0 && newArea > 0.0)
        scale *= std::sqrt(newArea / oldArea);
    image.scaleReference = newArea / (scale * scale);

    try {
        result.scene = std::make_unique<GroomScene>(std::move(image));
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
    // Here rather than at the landing: reading the maps' images may take long.
    if (ScalpMaps loaded = sceneScalpMaps(result.scene->file(), source.resolveImage);
        !loaded.empty())
        result.scene->session().setScalpMaps(std::move(loaded));
    return result;
}

std::string GroomDocument::landTransfer(MovedGroom moved) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    // Asked before the scene: a stopped move has no scene and an empty refusal, and returning that
    // empty text would read as success.
    if (moved.stopped)
        return "the move was stopped";
    if (!moved.scene)
        return moved.refused;
    // Everything below reads the new scene's file, so the swap comes first. References into the
    // old session are dead from here on.
    scene = std::move(moved.scene);

    markersOverride_.reset();
    referencesOverride_.reset();
    simCacheEntries_.clear();
    loadGraph(scene->file().graph);
    // The move read the maps into the scene's session.
    mapRecords_ = scene->file().maps;
    texturePaints.clear();
    // Key and values go together, so a texture sampled on the old scalp's vertices is not shown on
    // the new one.
    displayMapKey_ = 0;
    displayMapValues_.reset();
    selectedGuides.clear();
    ++selectionRevision;
    clearUndoHistory();
    modified = true;
    return {};
}

std::string GroomDocument::transferToScalp(std::shared_ptr<const ScalpMesh> newScalp,
                                           const TransferOptions& options, bool projectMaps,
                                           std::vector<std::string>* messages) {
    // Asked before the snapshot, which already writes a pending drag into the graph. The landing
    // asks again.
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    MovedGroom moved = moveGroom(transferSource(), std::move(newScalp), options, projectMaps);
    // Losses are added behind what the list holds, also when the move was refused.
    if (messages)
        messages->insert(messages->end(), moved.losses.begin(), moved.losses.end());
    return landTransfer(std::move(moved));
}

std::string GroomDocument::transferToScalp(std::shared_ptr<const ScalpMesh> newScalp,
                                           TransferMethod method, bool projectMaps,
                                           std::vector<std::string>* messages) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    // An empty marker list does not rule markers out: for a method that uses them, moveGroom falls
    // back on the groom's own pairs.
    TransferOptions options;
    options.method = method;
    return transferToScalp(std::move(newScalp), options, projectMaps, messages);
}

} // namespace velloran::app
