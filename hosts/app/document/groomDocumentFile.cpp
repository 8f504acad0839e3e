/*
 * Moves the groom's state between the file's form and the running document. Loading normalises the
 * graph text and gives the map layers to the session. currentFile goes the other way: it starts
 * from the scene's file and replaces the parts that the document or the session now holds. Markers
 * and reference photos live in overrides that hide the file's values once set. Time is kept in
 * seconds, while callers give and receive frames at the file's rate.
 */
#include "app/document/GroomDocument.h"

#include "app/document/carryVertexMaps.h"
#include "app/document/forwardSlashes.h"
#include "app/document/sceneScalpMaps.h"
#include "brush/SessionStrokeHost.h"
#include "fields/ScalpMaps.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/frameRate.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace velloran::app {

GroomFile GroomDocument::currentFile() const {
    GroomSession& groom = session();
    // Starting from a copy carries over the fields that nothing below replaces.
    GroomFile file = scene->file();
    if (markersOverride_)
        file.transferMarkers = *markersOverride_;
    if (referencesOverride_)
        file.referencePhotos = *referencesOverride_;
    file.graph = graphJson.dump(-1, ' ', false);
    file.hierarchy = sectionText(StrokeSection::guideData);
    file.parts = sectionText(StrokeSection::partData);
    file.flow = sectionText(StrokeSection::flowData);
    file.correctives = sectionText(StrokeSection::correctiveData);
    file.sculpts = sectionText(StrokeSection::sculptData);

    const ScalpMaps& maps = groom.scalpMaps();
    // Guide layers as the hierarchy has them now: removed, renamed and new layers included.
    std::map<std::string, MapCatalogEntry> records;
    if (std::shared_ptr<const GuideHierarchy> guides = groom.currentHierarchy())
        for (std::string& name : guides->attributeNames()) {
            // A record from loading is reused only if it is of kind "guides"; a layer that merely
            // shares its name with another kind of map gets a fresh record. The lookup comes
            // before the name is moved into the key.
            auto loaded = mapRecords_.find(name);
            records[std::move(name)] =
                loaded != mapRecords_.end() && loaded->second.kind == "guides"
                    ? loaded->second
                    : MapCatalogEntry{"guides", {}, 1};
        }
    // Comes after the guide layers, so a scalp map with the same name as a guide layer takes the
    // entry.
    for (auto& [name, record] : buildScalpMapLayers(maps))
        records[name] = std::move(record);
    file.maps = std::move(records);

    carryVertexMaps(file, maps, mapRecords_);

    const GroomData& data = groom.groom();
    file.followScalp = data.followScalp;
    file.scaleSource = data.scaleSource;
    // Without a positive reference, the scalp's present area is written in its place.
    file.scaleReference = data.scaleReference > 0.0 ? data.scaleReference : groom.scalpArea();
    file.scaleTransformReference = groom.scaleTransformReference();
    file.simCaches = simCacheEntries_;
    return file;
}

void GroomDocument::loadGraph(const std::string& text) {
    try {
        // Parsing and writing again brings the text into the writer's form. Both come before
        // graphJson is assigned, so text that cannot be read leaves the old graph in place.
        std::string normal = writeGraphJson(parseGraphDocument(text));
        graphJson = nlohmann::json::parse(normal, nullptr, true, false);
        graphChanged();
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("graph: ") + error.what());
    }
}

void GroomDocument::loadMaps() {
    // Kept as loaded, because currentFile looks up earlier records here when it lists the guide
    // layers and carries vertex maps.
    mapRecords_ = scene->file().maps;
    ScalpMaps maps = sceneScalpMaps(
        scene->file(), [this](const std::string& reference) { return resolvePath(reference); });
    if (!maps.empty())
        session().setScalpMaps(std::move(maps));
}

double GroomDocument::frameRate() const {
    double fps = scene->file().framesPerSecond;
    // A missing, negative or NaN rate counts as 24, so conversions never divide by zero.
    return fps > 0.0 ? fps : 24.0;
}

bool GroomDocument::timeRange(double* first, double* last) const {
    double start = 0.0;
    double end = 0.0;
    // Without a cache range the caller's values are left untouched.
    if (!scene->cacheTimeRange(&start, &end))
        return false;
    double fps = frameRate();
    // Rounded because a time in seconds seldom converts back exactly: 23.9999 becomes 24. Either
    // pointer may be null.
    if (first)
        *first = std::round(secondsToFrames(start, fps));
    if (last)
        *last = std::round(secondsToFrames(end, fps));
    return true;
}

std::string GroomDocument::setTime(double frame) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    // Stores the time only: nothing is evaluated here and the document is not marked as changed.
    currentTime = framesToSeconds(frame, frameRate());
    return {};
}

double GroomDocument::currentFrame() const { return secondsToFrames(currentTime, frameRate()); }

std::string GroomDocument::references() const {
    // An override that holds empty text still counts as set, so the file's photos can be cleared.
    return referencesOverride_ ? *referencesOverride_ : scene->file().referencePhotos;
}

std::string GroomDocument::setReferences(const std::string& text) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    // Setting the same text again does not mark the document as changed. setMarkers makes no such
    // comparison.
    if (text == references())
        return {};
    referencesOverride_ = text;
    markChangedOutsideHistory();
    return {};
}

std::vector<MarkerPair> GroomDocument::markers() const {
    return markersOverride_ ? *markersOverride_ : scene->file().transferMarkers;
}

std::string GroomDocument::setMarkers(std::vector<MarkerPair> pairs) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    markersOverride_ = std::move(pairs);
    markChangedOutsideHistory();
    return {};
}

std::string GroomDocument::resolvePath(const std::string& reference) const {
    std::string folder;
    // References are resolved against the groom file's own folder: "grooms/fox.json" gives
    // "grooms". A document without a path passes an empty folder.
    if (!filePath.empty())
        folder = std::filesystem::path(filePath).parent_path().generic_string();
    // Slashes are turned on the way in and again on the way out, as the resolved path may bring
    // backslashes of its own.
    return forwardSlashes(scene->file().resolvePath(forwardSlashes(reference), folder));
}

std::string GroomDocument::sectionText(StrokeSection section) const {
    // A fresh host knows no shot layer: the session's is the groom's.
    if (section == StrokeSection::shotLayer)
        return session().shotLayer();
    SessionStrokeHost host(session());
    return host.sectionText(section);
}

} // namespace velloran::app
