/*
 * Turns a choice of groups, level and exclusions into a set of guides, and into a hash over the
 * data behind that set. GroupRoles sorts the hierarchy's groups into excluded ones and related
 * ones, the latter being ancestors or descendants of the selected groups. buildGuideSelection and
 * guideSelectionHash each build a GroupRoles from the same choice and have to agree on which
 * guides and values count, or the hash would stay the same when the selection changes. For an
 * unknown group name the builder throws, while the hash returns the caller's fallback.
 */
#include "operators/guideSelection.h"

#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/TubeSpec.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// How far exclusion and the ancestors of a selected group reach up the parent links.
constexpr int kAncestorSteps = 64;

// The parent group of `id`, or 0 at a root or past a parent naming no group.
uint32_t parentGroup(const GuideHierarchy& hierarchy, uint32_t id) {
    const GuideGroup* group = hierarchy.group(id);
    return group && group->parent != 0 && hierarchy.group(group->parent) ? group->parent : 0;
}

// Whether `test` holds for one of the group's ancestors within `steps` parent links.
template <class Test>
bool anyAncestor(const GuideHierarchy& hierarchy, uint32_t id, std::size_t steps, Test test) {
    // Starts at the parent, so the group itself is not tested; the step limit also ends the walk
    // when parents form a loop.
    for (std::size_t k = 0; k < steps; ++k) {
        id = parentGroup(hierarchy, id);
        if (id == 0)
            return false;
        if (test(id))
            return true;
    }
    return false;
}

// The level guides of the group carry in a level selection: unknown groups count as roots.
int selectionLevel(const GuideHierarchy& hierarchy, uint32_t group) {
    return hierarchy.group(group) ? hierarchy.groupLevel(group) : 0;
}

int chosenLevel(const GuideHierarchy& hierarchy, int level) {
    // Any negative level means the deepest one.
    return level < 0 ? hierarchy.maxLevel() : level;
}

uint64_t mixRoot(uint64_t h, const StrandRoot& root) {
    h = hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(root.face)));
    h = hashCombine(h, root.u);
    return hashCombine(h, root.v);
}

uint64_t mixVector(uint64_t h, const Vec3f& v) {
    return hashCombine(hashCombine(hashCombine(h, v.x), v.y), v.z);
}

uint64_t mixShape(uint64_t h, const GuideHierarchy& hierarchy, const HierarchyGuide& guide) {
    // The count goes in ahead of the points, so that the end of one list cannot pass for the start
    // of the next value.
    h = hashCombine(h, static_cast<uint64_t>(guide.points.size()));
    for (const Vec3f& p : guide.points)
        h = mixVector(h, p);
    // The scale belongs to the whole hierarchy but changes each guide's tube width, so it is part
    // of every guide's shape.
    h = hashCombine(h, hierarchy.widthScale());
    h = tubeSpecHash(h, guide.tube);
    return mixVector(h, guide.frameUp);
}

uint64_t mixAttributes(uint64_t h, const HierarchyGuide& guide) {
    h = hashCombine(h, static_cast<uint64_t>(guide.attributes.size()));
    for (const auto& [name, value] : guide.attributes)
        h = hashCombine(hashString(h, name), value);
    h = hashCombine(h, static_cast<uint64_t>(guide.pointAttributes.size()));
    for (const auto& [name, values] : guide.pointAttributes) {
        // Name and length come before the values, so moving a value from one attribute to another
        // changes what is hashed.
        h = hashCombine(hashString(h, name), static_cast<uint64_t>(values.size()));
        for (const float value : values)
            h = hashCombine(h, value);
    }
    return h;
}

// A chosen guide: its shape and attributes, then the attributes of the ancestor guides it
// inherits from.
uint64_t mixSelectedGuide(uint64_t h, const GuideHierarchy& hierarchy,
                          const HierarchyGuide& guide) {
    h = mixRoot(hashCombine(h, guide.id), guide.root);
    h = mixAttributes(mixShape(h, hierarchy, guide), guide);
    // Follows the guide's own parent links, not those of its group. The walk ends at a parent of
    // 0, at an id without a guide, or after 64 steps if the links form a loop.
    uint64_t parent = guide.parent;
    for (int k = 0; k < kAncestorSteps && parent != 0; ++k) {
        const HierarchyGuide* ancestor = hierarchy.guide(parent);
        if (!ancestor)
            break;
        h = mixAttributes(hashCombine(h, ancestor->id), *ancestor);
        parent = ancestor->parent;
    }
    return h;
}

// Covers the fields that relatedGuides copies into its records: id, level, root and shape.
// Attributes are left out because those records don't carry them, so editing them on a related
// guide leaves the hash alone.
uint64_t mixRelatedGuide(uint64_t h, const GuideHierarchy& hierarchy, const HierarchyGuide& guide,
                         int level) {
    h = hashCombine(hashCombine(h, guide.id), static_cast<uint64_t>(static_cast<int64_t>(level)));
    return mixShape(mixRoot(h, guide.root), hierarchy, guide);
}

} // namespace

GuideChoice guideChoice(const ParamSet& params) {
    GuideChoice choice;
    choice.groups = splitGroupNames(params.getString("group", ""));
    // Clamped while still a long long, so a huge parameter cannot wrap in the conversion to int;
    // -5 becomes -1.
    choice.level = static_cast<int>(std::clamp<long long>(params.getInt("level", -1), -1, 1 << 20));
    choice.excluded = splitGroupNames(params.getString("exclude", ""));
    return choice;
}

std::vector<std::string> splitGroupNames(const std::string& text) {
    std::vector<std::string> names;
    std::string name;
    // The added space flushes the last name. Runs of spaces and commas yield no empty names.
    for (const char c : text + ' ') {
        if (c != ' ' && c != ',') {
            name += c;
            continue;
        }
        if (!name.empty())
            names.push_back(std::move(name));
        name.clear();
    }
    return names;
}

// Does not throw for an unknown name: the first missing exclusion is kept in missingExcluded for
// the caller to act on, and a missing selected group is just left out.
GroupRoles::GroupRoles(const GuideHierarchy& hierarchy, const GuideChoice& choice)
    : hierarchy_(hierarchy) {
    std::unordered_set<uint32_t> named;
    for (const std::string& name : choice.excluded) {
        const uint32_t id = hierarchy.groupId(name);
        if (id != 0)
            named.insert(id);
        else if (missingExcluded.empty())
            missingExcluded = name;
    }
    const auto isNamed = [&](uint32_t id) { return named.count(id) != 0; };
    // Excluding a group excludes the groups below it too, as far as 64 parent links reach.
    for (const GuideGroup& group : hierarchy.groups)
        if (isNamed(group.id) || anyAncestor(hierarchy, group.id, kAncestorSteps, isNamed))
            excluded_.insert(group.id);

    std::unordered_set<uint32_t> selected;
    if (choice.groups.empty()) {
        const int level = chosenLevel(hierarchy, choice.level);
        for (const GuideGroup& group : hierarchy.groups)
            if (hierarchy.groupLevel(group.id) == level)
                selected.insert(group.id);
    } else {
        for (const std::string& name : choice.groups)
            if (const uint32_t id = hierarchy.groupId(name))
                selected.insert(id);
    }
    // Without a selection, or with a single level, no group can be above or below a selected one,
    // so related_ stays empty.
    if (selected.empty() || hierarchy.maxLevel() <= 0)
        return;
    std::unordered_set<uint32_t> ancestors;
    // The test returns false each time to keep the walk going: anyAncestor serves here to collect
    // the ancestors, and its result is not needed.
    for (const uint32_t id : selected)
        anyAncestor(hierarchy, id, kAncestorSteps, [&](uint32_t up) {
            ancestors.insert(up);
            return false;
        });
    const auto isSelected = [&](uint32_t id) { return selected.count(id) != 0; };
    // A parent chain longer than the group count runs in a loop.
    const std::size_t chain = hierarchy.groups.size();
    for (const GuideGroup& group : hierarchy.groups) {
        if (isSelected(group.id) || excluded(group.id))
            continue;
        // Say A is the parent of B and D, and B the parent of C. Selecting B makes A related as an
        // ancestor and C as a descendant, while D is neither.
        if (ancestors.count(group.id) != 0 || anyAncestor(hierarchy, group.id, chain, isSelected))
            related_.try_emplace(group.id, hierarchy.groupLevel(group.id));
    }
}

std::optional<int> GroupRoles::relatedLevel(uint32_t group) const {
    const auto it = related_.find(group);
    if (it == related_.end())
        return std::nullopt;
    return it->second;
}

std::vector<Guide> GroupRoles::relatedGuides() const {
    std::vector<Guide> out;
    if (related_.empty())
        return out;
    for (const HierarchyGuide& g : hierarchy_.guides) {
        const auto it = related_.find(g.group);
        // A guide of fewer than 2 points has no segment; guideSelectionHash applies the same
        // limit.
        if (it == related_.end() || g.points.size() < 2)
            continue;
        Guide& record = out.emplace_back();
        record.id = g.id;
        record.root = g.root;
        record.points = g.points;
        record.hasTube = true;
        record.tube = g.tube;
        // Scales the record's copy of the tube, so the hierarchy's own guide keeps its unscaled
        // width.
        record.tube.scaleWidth(hierarchy_.widthScale());
        record.frameUp = g.frameUp;
        record.level = it->second;
    }
    return out;
}

GuideSet buildGuideSelection(const GuideHierarchy& hierarchy, const GuideChoice& choice) {
    GuideSet selection;
    if (choice.groups.empty()) {
        selection = hierarchy.levelGuides(choice.level);
    } else {
        // Guides already taken by id. One reached through two names, or through a name given
        // twice, is kept once, at the place of the first.
        std::unordered_set<uint64_t> taken;
        for (const std::string& name : choice.groups) {
            const uint32_t id = hierarchy.groupId(name);
            if (id == 0)
                throw GraphError("Guides: no guide group named '" + name + "'");
            for (Guide& guide : hierarchy.groupGuides(id).guides)
                if (taken.insert(guide.id).second)
                    selection.guides.push_back(std::move(guide));
        }
    }
    const GroupRoles roles(hierarchy, choice);
    if (!roles.missingExcluded.empty())
        throw GraphError("Guides: no guide group named '" + roles.missingExcluded + "' to exclude");
    // The group is looked up in the hierarchy by the guide's id; a guide not found there is kept.
    std::erase_if(selection.guides, [&](const Guide& guide) {
        const HierarchyGuide* source = hierarchy.guide(guide.id);
        return source && roles.excluded(source->group);
    });
    std::vector<Guide> related = roles.relatedGuides();
    // Left unset when there are no related guides.
    if (!related.empty())
        selection.relatedGuides = std::make_shared<const std::vector<Guide>>(std::move(related));
    return selection;
}

// Walks the hierarchy directly instead of building the selection, so no guide is copied for it. A
// change to what buildGuideSelection picks needs the same change here.
uint64_t guideSelectionHash(const GuideHierarchy& hierarchy, const GuideChoice& choice,
                            uint64_t fallback) {
    const GroupRoles roles(hierarchy, choice);
    if (!roles.missingExcluded.empty())
        return fallback;
    const auto chosen = [&](const HierarchyGuide& g) {
        return g.points.size() >= 2 && !roles.excluded(g.group);
    };
    uint64_t h = 0x4f78a440d1e97141ull;
    if (choice.groups.empty()) {
        const int level = chosenLevel(hierarchy, choice.level);
        for (const HierarchyGuide& g : hierarchy.guides)
            if (selectionLevel(hierarchy, g.group) == level && chosen(g))
                h = mixSelectedGuide(h, hierarchy, g);
    } else {
        std::unordered_set<uint64_t> mixed;
        for (const std::string& name : choice.groups) {
            const uint32_t id = hierarchy.groupId(name);
            if (id == 0)
                return fallback;
            // The insert comes last in the condition, so an id is marked as mixed only once its
            // guide has passed the other tests.
            for (const HierarchyGuide& g : hierarchy.guides)
                if (g.group == id && chosen(g) && mixed.insert(g.id).second)
                    h = mixSelectedGuide(h, hierarchy, g);
        }
    }
    // Related guides go in after the chosen ones with their level, so editing an ancestor's or
    // descendant's shape changes the hash even though that guide is not selected itself.
    for (const HierarchyGuide& g : hierarchy.guides) {
        const std::optional<int> level = roles.relatedLevel(g.group);
        if (level && g.points.size() >= 2)
            h = mixRelatedGuide(h, hierarchy, g, *level);
    }
    return h;
}

} // namespace velloran
