/*
 * Removes and renames maps of either sort, those on the scalp and the guide layers, with one undo
 * step for the whole change. A scalp map is edited in a copy of the session's maps, which is then
 * committed, while a guide layer goes through the guide edits. A rename goes on to the graph's
 * references and folds that change into the step the map just made. When the graph is refused, the
 * map's step, the copied image and the redo steps are all put back as they were. An empty string
 * means success, other text is the refusal.
 */
#include "app/document/GroomDocument.h"

#include "app/document/copyRenamedMapImage.h"
#include "app/document/forwardSlashes.h"
#include "fields/renameMapInGraph.h"
#include "graph/PathResolver.h"
#include "mesh/isValidMapName.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace velloran::app {

std::string GroomDocument::removeMap(const std::string& name) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const MapRow* row = findMap(name);
    if (!row)
        return "no map named '" + name + "'";
    if (row->kind == "guides")
        return removeGuideLayer(name);
    ScalpMaps maps = session().scalpMaps();
    maps.erase(name);
    texturePaints.erase(name);
    commitMaps("remove map " + name, maps);
    return {};
}

std::string GroomDocument::renameMap(const std::string& oldName, const std::string& newName) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (std::string refused = checkMapName(newName); !refused.empty())
        return refused;
    if (newName == oldName)
        return {};
    // One pass finds the old map's kind and a clash with the new name. An empty kind afterwards
    // means that no row had the old name.
    std::string kind;
    for (const MapRow& row : maps()) {
        if (row.name == oldName)
            kind = row.kind;
        else if (row.name == newName)
            return "the groom already has a map named '" + newName + "'";
    }
    if (kind.empty())
        return "no map named '" + oldName + "'";

    // The map's step drops the steps that could be redone; a refusal gives them back.
    const TrimHold folding(*this);
    const bool wasModified = modified;
    std::vector<UndoStep> redoTail(
        std::make_move_iterator(undoSteps_.begin() + static_cast<std::ptrdiff_t>(undoPosition_)),
        std::make_move_iterator(undoSteps_.end()));
    const auto keepingTail = [&](std::string refused) {
        // Cuts what lies past the position, be it emptied entries or an undone step, before the
        // tail returns. With five steps and the position at 3, two are moved out; the list is cut
        // to 3 and ends at five again.
        undoSteps_.resize(undoPosition_);
        std::move(redoTail.begin(), redoTail.end(), std::back_inserter(undoSteps_));
        modified = wasModified;
        return refused;
    };
    std::string copiedImage;
    if (kind == "guides") {
        if (std::string refused = renameGuideLayer(oldName, newName); !refused.empty())
            return keepingTail(std::move(refused));
    } else {
        ScalpMaps renamed = session().scalpMaps();
        ScalpMap map = std::move(renamed.at(oldName));
        renamed.erase(oldName);
        // A texture map's image is copied before the maps are committed, so a failed copy leaves
        // the session's maps as they were.
        if (map.kind == "texture" && !map.texture.empty()) {
            try {
                copiedImage = copyRenamedMapImage(resolvePath(map.texture), oldName, newName);
            } catch (const std::exception& error) {
                return keepingTail(std::string("cannot rename the map's image: ") + error.what());
            }
            // With no copy made, the map keeps its present texture path.
            if (!copiedImage.empty())
                map.texture =
                    forwardSlashes(relativeToSearchPaths(copiedImage, {groomFolder()}, true));
        }
        renamed[newName] = std::move(map);
        commitMaps("rename map " + oldName, renamed);
    }

    // The references follow in the same step: the map's step takes the graph's change.
    flushPendingParam();
    // Serves twice: to restore the graph after a refusal, and as the undo step's state before the
    // rename.
    nlohmann::json before = graphJson;
    // In place: no text round trip, so the rename costs one hand-over beyond the walk.
    const bool changed = renameMapInGraphJson(graphJson, oldName, newName, 0);
    std::string refused;
    if (changed) {
        graphChanged();
        refused = applyGraph();
    }
    if (!refused.empty()) {
        // The map's step goes again, and the image copied for it: nothing of the rename stays.
        restoreGraph(std::move(before));
        undo();
        if (!copiedImage.empty()) {
            std::error_code ignored;
            std::filesystem::remove(copiedImage, ignored);
        }
        return keepingTail(std::move(refused));
    }
    texturePaints.erase(oldName);
    // The last step is the map's own. Giving it both graph states lets one undo take back the name
    // and the references together; without references it stays a step for the map alone.
    if (changed) {
        UndoStep& step = undoSteps_.back();
        step.graph = true;
        step.graphBefore = std::move(before);
        step.graphAfter = graphJson;
    }
    return {};
}

} // namespace velloran::app
