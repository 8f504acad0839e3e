/*
 * Lists the groom's maps and creates them, and gives a node's setting a map to paint on. Scalp
 * maps and guide layers live in different places, so they are merged into one sorted list, which
 * the name checks and lookups use. New scalp maps are committed as a changed copy of the session's
 * maps, guide layers as an edit of the guide hierarchy. Painting a setting reuses a map that
 * already drives it; otherwise it creates one, binds it in the graph and folds the two undo steps
 * into one.
 */
#include "app/document/GroomDocument.h"

#include "app/document/forwardSlashes.h"
#include "app/document/freeImagePath.h"
#include "app/document/textureMapSide.h"
#include "brush/linkParamToMap.h"
#include "brush/paintTarget.h"
#include "graph/PathResolver.h"
#include "guides/GuideHierarchy.h"
#include "images/TexturePaint.h"
#include "mesh/ScalpMesh.h"
#include "mesh/isValidMapName.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <filesystem>
#include <stdexcept>

namespace velloran::app {
namespace {

// The painted map's stroke with the sections the binding's edit changed too (the sculpt
// edits of nodes gone from the graph), under that edit's label.
std::shared_ptr<const StrokeEdit> joinedStrokes(const StrokeEdit& map, const StrokeEdit& binding) {
    auto joined = std::make_shared<StrokeEdit>();
    joined->label = binding.label;
    joined->sections = map.sections;
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        if (binding.sections[i].changed)
            joined->sections[i] = binding.sections[i];
    // The texture parts come from the map's stroke, as its creation is what may have made an
    // image.
    joined->textureMap = map.textureMap;
    joined->texturePaint = map.texturePaint;
    return joined;
}

// A new texture map's image written under a free name in the folder; its path.
std::filesystem::path writeTextureMapImage(const ScalpMesh& scalp, const std::string& folder,
                                           const std::string& name, bool color, float value,
                                           int size, const std::array<float, 4>& rgba) {
    const FreeImagePath free = freeImagePath(folder, name);
    // Thrown and not returned, so that it reaches the caller the same way as a failed folder or
    // image write.
    if (free.statusError)
        throw std::filesystem::filesystem_error("cannot read the status of", free.path,
                                                free.statusError);
    std::filesystem::create_directories(free.path.parent_path());
    const int32_t side = textureMapSide(size);
    // The image is square and starts out filled: with the four components for a color map, with
    // the single value for a gray one.
    const TexturePaint paint =
        color ? TexturePaint(scalp, side, side, rgba) : TexturePaint(scalp, side, side, value);
    paint.savePng(free.path.generic_string(), 8);
    return free.path;
}

} // namespace

// The names are cached and read again when the session hands out another hierarchy object. Keeping
// the shared pointer holds the old object alive, so a new one cannot turn up at the same address
// and pass for it. Guides that throw count as no hierarchy and give an empty list. The result
// refers to the cache, so a later call can change it.
const std::vector<std::string>& GroomDocument::guideLayerNames() const {
    std::shared_ptr<const GuideHierarchy> current;
    try {
        current = session().currentHierarchy();
    } catch (const std::exception&) {
        // Guides that cannot be derived carry no layers the document can offer.
    }
    if (current != guideLayersOf_) {
        guideLayerNames_ = current ? current->attributeNames() : std::vector<std::string>();
        guideLayersOf_ = std::move(current);
    }
    return guideLayerNames_;
}

std::string GroomDocument::groomFolder() const {
    // A document without a file path has no folder, and callers get an empty string.
    if (filePath.empty())
        return {};
    return std::filesystem::path(filePath).parent_path().generic_string();
}

// Rebuilds the member list and returns a copy of it, so the result stays valid after later calls.
// For scalp maps density and length and layers clump and length, the rows are clump as guides,
// then density, then length once, as the scalp map.
std::vector<MapRow> GroomDocument::maps() {
    const ScalpMaps& scalpMaps = session().scalpMaps();
    const std::vector<std::string>& layers = guideLayerNames();
    mapList_.clear();
    mapList_.reserve(scalpMaps.size() + layers.size());
    // Both lists are in byte order: one merge, a layer named like a scalp map left out.
    auto layer = layers.begin();
    for (const auto& [name, map] : scalpMaps) {
        for (; layer != layers.end() && *layer < name; ++layer)
            mapList_.push_back({*layer, "guides", 1, {}});
        if (layer != layers.end() && *layer == name)
            ++layer;
        // A channel count other than 4 is listed as 1.
        mapList_.push_back({name, map.kind, map.channels == 4 ? 4 : 1, map.texture});
    }
    for (; layer != layers.end(); ++layer)
        mapList_.push_back({*layer, "guides", 1, {}});
    return mapList_;
}

// The pointer leads into the member list, which the next call of maps() clears. Use it before
// that, and copy what must last longer.
const MapRow* GroomDocument::findMap(const std::string& name) {
    maps();
    for (const MapRow& row : mapList_)
        if (row.name == name)
            return &row;
    return nullptr;
}

std::vector<std::string> GroomDocument::colorSetNames() const {
    const std::shared_ptr<ScalpMesh>& scalp = scene->file().scalp;
    if (!scalp)
        return {};
    const ScalpMaps& scalpMaps = session().scalpMaps();
    std::vector<std::string> names;
    // Color sets whose name a scalp map already has are left out, so a name is not offered twice.
    for (std::string& name : scalp->colorSetNames())
        if (!scalpMaps.count(name))
            names.push_back(std::move(name));
    return names;
}

std::string GroomDocument::masksFolder() const {
    if (filePath.empty())
        return {};
    const std::filesystem::path file(filePath);
    // A groom at work/fur.ext gets work/masks/fur. The file's stem keeps the images of two
    // differently named grooms in one folder apart.
    return (file.parent_path() / "masks" / file.stem()).generic_string();
}

std::string GroomDocument::createMap(const std::string& name, const std::string& kind, bool color,
                                     float value, int size, const std::array<float, 4>& rgba) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (std::string refused = checkMapName(name); !refused.empty())
        return refused;
    // The merged list is searched, so a new scalp map cannot take a guide layer's name, nor the
    // other way round.
    for (const MapRow& row : maps())
        if (row.name == name)
            return "the groom already has a map named '" + name + "'";
    // The scalp is needed for guide layers as well, since this test comes before the kinds part.
    std::shared_ptr<const ScalpMesh> scalp = session().groomScalp();
    if (!scalp)
        return "no scalp to paint on";
    if (kind == "guides") {
        if (color)
            return "a guide layer is gray: make a color map on the scalp's vertices or as a "
                   "texture";
        return editGuides("create map " + name, [&](GuideHierarchy& guides) {
            // The ids are gathered first, so the list of guides is not being walked while
            // attributes are set.
            std::vector<uint64_t> primaries;
            // A parent of 0 marks a primary guide. Guides with a parent get no value from here.
            for (const HierarchyGuide& guide : guides.guides)
                if (guide.parent == 0)
                    primaries.push_back(guide.id);
            if (primaries.empty())
                throw std::runtime_error("no primary guides to carry the layer: place some first");
            for (uint64_t id : primaries)
                guides.setAttribute(id, name, value);
        });
    }
    ScalpMap map;
    // For the vertices kind nothing sets the map's kind below, so the default of the type stands.
    map.channels = color ? 4 : 1;
    if (kind == "vertices") {
        // Values lie vertex by vertex with the channels side by side: 100 vertices take 400
        // numbers for a color map and 100 for a gray one.
        map.values.reserve(scalp->points().size() * static_cast<std::size_t>(map.channels));
        for (std::size_t vertex = 0; vertex < scalp->points().size(); ++vertex) {
            if (color)
                map.values.insert(map.values.end(), rgba.begin(), rgba.end());
            else
                map.values.push_back(value);
        }
    } else if (kind == "texture") {
        // A texture needs UVs and a saved groom; both are tested before a file is written. A
        // vertex map needs neither.
        if (scalp->cornerUvs().empty())
            return "the scalp has no UVs to paint a texture map on";
        const std::string folder = masksFolder();
        if (folder.empty())
            return "save the groom first: a texture map's image goes in a masks folder beside it";
        std::filesystem::path image;
        // The image is written before the map is committed, so a failed write leaves no map that
        // points to a file which was never made.
        try {
            image = writeTextureMapImage(*scalp, folder, name, color, value, size, rgba);
        } catch (const std::exception& error) {
            return std::string("cannot write the map's image: ") + error.what();
        }
        map.kind = "texture";
        // The path is stored in terms of the groom's folder and with forward slashes.
        map.texture =
            forwardSlashes(relativeToSearchPaths(image.generic_string(), {groomFolder()}, true));
    } else {
        return "a map's kind is vertices, texture or guides, not '" + kind + "'";
    }
    ScalpMaps updated = session().scalpMaps();
    updated[name] = std::move(map);
    commitMaps("create map " + name, updated);
    return {};
}

std::string GroomDocument::removeGuideLayer(const std::string& name) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    return editGuides("remove map " + name,
                      [&](GuideHierarchy& guides) { guides.removeAttribute(name); });
}

std::string GroomDocument::renameGuideLayer(const std::string& from, const std::string& to) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    return editGuides("rename map " + from,
                      [&](GuideHierarchy& guides) { guides.renameAttribute(from, to); });
}

// Finds or makes the map that drives a setting. An existing one is returned with created false and
// without an undo step, and the kind asked for is then not looked at. The name and created are set
// to a new map just when both the map and its binding have gone through.
std::string GroomDocument::paintParam(const std::string& nodeName, const std::string& paramName,
                                      std::string* mapName, const std::string& kind,
                                      bool* created) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (created)
        *created = false;
    if (!node(nodeName))
        return "no node '" + nodeName + "'";
    GroomSession& groom = session();
    try {
        std::shared_ptr<const GuideHierarchy> guides = groom.currentHierarchy();
        // The session's maps and the guide hierarchy are both handed over for the search. An empty
        // name means that nothing paintable drives the setting yet.
        std::string painted =
            paintableMapFor(graphJson.dump(), groom.scalpMaps(), guides.get(), nodeName, paramName)
                .first;
        if (!painted.empty()) {
            if (mapName)
                *mapName = std::move(painted);
            return {};
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    if (kind != "vertices" && kind != "texture")
        return "a setting's map lives on the scalp: vertices or texture, not '" + kind + "'";
    const std::string base = mapNameFrom(nodeName + "_" + paramName);
    std::string name = base;
    // Numbers are added to the base and not to the last try: a taken comb_amount gives
    // comb_amount1, then comb_amount2. Guide layers count as taken too.
    for (int n = 1; findMap(name); ++n)
        name = base + std::to_string(n);

    const TrimHold folding(*this);
    const bool wasModified = modified;
    // The map starts at 1.0 throughout. The size matters for the texture kind; a vertex map
    // ignores it.
    if (std::string refused = createMap(name, kind, false, 1.0f, 1024, {1.0f, 1.0f, 1.0f, 1.0f});
        !refused.empty())
        return refused;
    // The binding comes second because linking is given the session's maps, which by now include
    // the new one.
    std::string refused = edit("map " + nodeName + "." + paramName, [&](nlohmann::json& graph) {
        graph = nlohmann::json::parse(
            linkParamToMap(graph.dump(), session().scalpMaps(), nodeName, paramName, name, kind));
    });
    if (!refused.empty()) {
        // The map goes again with its step; its image stays on disk.
        undo();
        // Undoing leaves the map's step in the list to be redone, so it is cut off as well.
        undoSteps_.resize(undoPosition_);
        modified = wasModified;
        return refused;
    }
    // One step for map and binding: the map's stroke step takes the graph step's part.
    UndoStep binding = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    // After the pop the last step is the one that created the map. It keeps its own stroke and
    // takes the graph states and label of the binding.
    UndoStep& step = undoSteps_.back();
    if (binding.stroke)
        step.stroke = joinedStrokes(*step.stroke, *binding.stroke);
    step.graph = true;
    step.graphBefore = std::move(binding.graphBefore);
    step.graphAfter = std::move(binding.graphAfter);
    step.label = std::move(binding.label);
    // The position must follow the pop. With three steps before, the two edits make five, the pop
    // leaves four, and the position moves from 5 to 4.
    undoPosition_ = undoSteps_.size();
    if (mapName)
        *mapName = name;
    if (created)
        *created = true;
    return {};
}

} // namespace velloran::app
