/*
 * Carries out the guides panel's edits on a guide hierarchy or on the text of a part section.
 * Groups arrive by name and are turned into ids first, through one helper that throws when the
 * name is unknown. The functions make their own checks before changing anything, so a refusal
 * raised here leaves the input as it was, and then hand the main work to the hierarchy, the
 * resampler or the part reader and writer.
 */
#include "app/panels/guidesPanelEdits.h"

#include "app/panels/uniqueGroupName.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "strands/Polyline.h"

#include <algorithm>
#include <stdexcept>

namespace velloran::app {
namespace {

// Id 0 means no group, so it serves both as the failed lookup here and as the parent of a root
// group in addGroupUnder.
uint32_t groupNamed(const GuideHierarchy& hierarchy, const std::string& name) {
    const uint32_t id = hierarchy.groupId(name);
    if (id == 0)
        throw std::invalid_argument("no group named " + name);
    return id;
}

} // namespace

void addGroupUnder(GuideHierarchy& hierarchy, const std::string& parent) {
    const uint32_t parentId = parent.empty() ? 0 : groupNamed(hierarchy, parent);
    const std::string base = parent.empty() ? std::string("group") : parent + "_children";
    hierarchy.addGroup(uniqueGroupName(hierarchy, base), parentId);
}

void removeGroupNamed(GuideHierarchy& hierarchy, const std::string& name) {
    hierarchy.removeGroup(groupNamed(hierarchy, name));
}

void renameGroupNamed(GuideHierarchy& hierarchy, const std::string& from, const std::string& to) {
    hierarchy.renameGroup(groupNamed(hierarchy, from), to);
}

void generateChildrenOf(GuideHierarchy& hierarchy, const std::string& name, int count) {
    const uint32_t id = groupNamed(hierarchy, name);
    if (hierarchy.guidesInGroup(id).empty())
        throw std::invalid_argument("the group " + name + " has no guides to be parents");
    // Only direct children count, and the first in list order is taken; grandchildren are not
    // considered.
    const auto child = std::find_if(hierarchy.groups.begin(), hierarchy.groups.end(),
                                    [&](const GuideGroup& group) { return group.parent == id; });
    const std::string childName = child != hierarchy.groups.end()
                                      ? child->name
                                      : uniqueGroupName(hierarchy, name + "_children");
    ChildGuideSettings settings;
    // The clamp has to come before the cast: -1 converted to uint64_t would be an enormous count,
    // while here it becomes 1.
    settings.count = uint64_t(std::max(count, 1));
    hierarchy.generateChildren(id, childName, settings);
}

void mirrorRootGroup(GuideHierarchy& hierarchy, const std::string& name, bool fromPositive) {
    const uint32_t id = groupNamed(hierarchy, name);
    if (hierarchy.groupLevel(id) != 0)
        throw std::invalid_argument(
            name + " is not a root group (mirror its root group: the children follow)");
    hierarchy.mirrorGroup(id, 0, 0.0f, fromPositive);
}

void mirrorWholeGroom(GuideHierarchy& hierarchy, bool fromPositive) {
    if (hierarchy.guides.empty())
        throw std::invalid_argument("the groom has no guides");
    hierarchy.mirrorAll(0, 0.0f, fromPositive);
}

void promoteGroupNamed(GuideHierarchy& hierarchy, const std::string& name) {
    const uint32_t id = groupNamed(hierarchy, name);
    if (hierarchy.groupLevel(id) == 0)
        throw std::invalid_argument(name + " is a root group already");
    hierarchy.promoteGroup(id);
}

void resampleGuides(GuideHierarchy& hierarchy, const std::vector<uint64_t>& ids, int segments) {
    std::vector<uint64_t> chosen = ids;
    if (chosen.empty())
        for (const HierarchyGuide& guide : hierarchy.guides)
            chosen.push_back(guide.id);
    if (chosen.empty())
        throw std::invalid_argument("the groom has no guides to resample");
    // A curve of n segments has n + 1 points: 8 gives 9 points, 0 is raised to 1 and gives 2, 1000
    // is cut to 256 and gives 257.
    const std::size_t points = std::size_t(std::clamp(segments, 1, 256)) + 1;
    for (uint64_t id : chosen) {
        // Skipped guides raise no error, so a list in which no guide qualifies changes nothing and
        // still counts as a success.
        const HierarchyGuide* guide = hierarchy.guide(id);
        if (!guide || guide->points.size() < 2)
            continue;
        hierarchy.setPoints(
            id, resamplePolylineSmooth(guide->points.data(), guide->points.size(), points));
    }
}

void removePartNamed(std::string& partSection, const std::string& name) {
    // Text that cannot be read throws here, before partSection is written.
    PartSet parts = readPartSet(partSection);
    const auto part = std::find_if(parts.parts.begin(), parts.parts.end(),
                                   [&](const PartSet::Part& p) { return p.name == name; });
    if (part == parts.parts.end())
        throw std::invalid_argument("no part named " + name);
    parts.parts.erase(part);
    // When the last part goes, the section becomes empty text instead of a written set without
    // entries.
    partSection = parts.parts.empty() ? std::string() : writePartSet(parts);
}

} // namespace velloran::app
