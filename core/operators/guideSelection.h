#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velloran {

class GuideHierarchy;
class ParamSet;
struct Guide;
struct GuideSet;

// What the Guides node takes from a hierarchy: named groups ("group") or else one level
// ("level", negative the deepest), less the excluded groups and everything below them.
struct GuideChoice {
    std::vector<std::string> groups;
    int level = -1;
    std::vector<std::string> excluded;
};

// The choice the node's parameters make.
GuideChoice guideChoice(const ParamSet& params);

// The names in a list separated by spaces or commas; runs of separators give no empty names.
std::vector<std::string> splitGroupNames(const std::string& text);

// How a choice sees each group of a hierarchy: excluded (the group or an ancestor within 64
// steps is named in "exclude"), selected, or related to the selection (an ancestor or a
// descendant of a selected group, neither selected nor excluded). Exclude names of no group
// are skipped and listed in missingExcluded.
class GroupRoles {
public:
    GroupRoles(const GuideHierarchy& hierarchy, const GuideChoice& choice);

    bool excluded(uint32_t group) const { return excluded_.count(group) != 0; }
    // The level the related group's guides carry; nothing when the group is not related.
    std::optional<int> relatedLevel(uint32_t group) const;
    // The guides of the related groups with more than one point, in hierarchy order, without
    // attributes.
    std::vector<Guide> relatedGuides() const;

    // The first exclude name that names no group; empty when all do.
    std::string missingExcluded;

private:
    const GuideHierarchy& hierarchy_;
    std::unordered_set<uint32_t> excluded_;
    std::unordered_map<uint32_t, int> related_;
};

// The chosen guides of the hierarchy with their attributes, the flat list deduplicated by id
// when groups are named, excluded guides dropped, the related guides attached. Throws
// GraphError "Guides: no guide group named '<name>'" (with " to exclude" for "exclude").
GuideSet buildGuideSelection(const GuideHierarchy& hierarchy, const GuideChoice& choice);

// A stamp of exactly what buildGuideSelection outputs (the chosen guides with their own and
// their ancestor guides' attributes, and the related guides), so that edits to other guides
// leave it. `fallback` when a name names no group.
uint64_t guideSelectionHash(const GuideHierarchy& hierarchy, const GuideChoice& choice,
                            uint64_t fallback);

} // namespace velloran
