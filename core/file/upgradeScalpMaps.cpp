/*
 * Finds map and guide attribute names that isValidMapName refuses, picks a valid unused name for
 * each, and applies the renames to the groom in place. It first gathers names from the map
 * catalogue and the guide data, then settles the full rename table, and only then edits the
 * catalogue, scalp colours, guide data and graph. Settling the table first keeps new names apart
 * from old ones, so the order in which renames are applied does not matter.
 */
#include "file/upgradeScalpMaps.h"

#include "fields/renameMapInGraph.h"
#include "file/GroomFile.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "mesh/isValidMapName.h"

#include <algorithm>
#include <optional>
#include <set>

namespace velloran {

namespace {

// Null for guide data that holds no attributes (only "attributes" and "pointAttributes" name
// them; looking for the word spares reading a large hierarchy on every open) or that does not
// read.
std::optional<GuideHierarchy> readHierarchyQuietly(const std::string& text) {
    // The search text leaves out the first letter, so it matches both "attributes" and
    // "pointAttributes" with its capital A. A chance match elsewhere only costs a parse.
    if (text.find("ttributes\"") == std::string::npos)
        return std::nullopt;
    try {
        return readGuideHierarchy(text);
    } catch (const std::exception&) {
        return std::nullopt; // unreadable guide data keeps its names
    }
}

// A name used both per guide and per point appears twice here; the caller's set merges the two.
std::vector<std::string> hierarchyAttributeNames(const GuideHierarchy& hierarchy) {
    std::vector<std::string> names = hierarchy.attributeNames();
    const std::vector<std::string> pointNames = hierarchy.pointAttributeNames();
    names.insert(names.end(), pointNames.begin(), pointNames.end());
    return names;
}

template <class Map>
bool renameKey(Map& map, const std::string& oldName, const std::string& newName) {
    // Extracting the node lets the key change while the value stays where it is, uncopied.
    auto node = map.extract(oldName);
    if (node.empty())
        return false;
    node.key() = newName;
    // Inserting under a key already in the map would lose the entry, so newName must be unused.
    // The caller sees to that through its taken set.
    map.insert(std::move(node));
    return true;
}

// Tries the base itself, then numbers from 2 up: with "a" and "a_2" taken the result is "a_3".
std::string unusedName(const std::string& base, const std::set<std::string>& taken) {
    if (!taken.contains(base))
        return base;
    for (int k = 2;; ++k) {
        std::string candidate = base + "_" + std::to_string(k);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

std::map<std::string, std::string> upgradeScalpMaps(GroomFile& groom) {
    std::optional<GuideHierarchy> hierarchy = readHierarchyQuietly(groom.hierarchy);
    std::set<std::string> hierarchyNames;
    if (hierarchy)
        for (std::string& name : hierarchyAttributeNames(*hierarchy))
            hierarchyNames.insert(std::move(name));
    std::set<std::string> names = hierarchyNames;
    for (const auto& entry : groom.maps)
        names.insert(entry.first);
    // Starts with the old names, valid or not, and grows with each new one. If two old names both
    // lead to "a", the first gets "a" and the second "a_2".
    std::set<std::string> taken = names;
    std::map<std::string, std::string> renames;
    for (const std::string& name : names) {
        if (isValidMapName(name))
            continue;
        std::string renamed = unusedName(mapNameFrom(name), taken);
        taken.insert(renamed);
        renames.emplace(name, std::move(renamed));
    }
    if (renames.empty())
        return renames;

    // Made at the first colour set that needs a rename and reused for the rest. Other holders of
    // the shared scalp keep seeing the mesh unchanged.
    std::shared_ptr<ScalpMesh> scalpCopy;
    bool hierarchyChanged = false;
    for (const auto& [oldName, newName] : renames) {
        renameKey(groom.maps, oldName, newName);
        if (groom.scalp && groom.scalp->hasColorSet(oldName)) {
            if (!scalpCopy)
                scalpCopy = std::make_shared<ScalpMesh>(*groom.scalp);
            // Taken by value, because the set is stored under the new name before the old one is
            // removed.
            std::vector<ScalpMesh::Color> colors = *scalpCopy->colorSet(oldName);
            scalpCopy->setColorSet(newName, std::move(colors));
            scalpCopy->removeColorSet(oldName);
        }
        // hierarchyNames is filled only when the guide data was read, so a match here means that
        // hierarchy holds a value.
        if (hierarchyNames.contains(oldName)) {
            // The new name is unused, so the rename cannot refuse.
            hierarchy->renameAttribute(oldName, newName);
            hierarchyChanged = true;
        }
        groom.graph = renameMapInGraph(groom.graph, oldName, newName);
    }
    if (scalpCopy)
        groom.scalp = std::move(scalpCopy);
    // Without a rename in the guide data its text stays byte for byte as it was.
    if (hierarchyChanged) {
        groom.hierarchy = writeGuideHierarchy(*hierarchy);
    }
    return renames;
}

} // namespace velloran
