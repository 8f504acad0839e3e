/*
 * Fills a child group with guides scattered around their parents' tubes. Ids are assigned and
 * slots reserved serially, then the children are built in parallel, with offsets going from a root
 * position to a tip position. The layout is drawn from hashes of the child's id, not from a
 * running generator, so it does not depend on the order in which tasks run. A repeated call for
 * the same group name and parents replaces the earlier children.
 */
#include "guides/GuideHierarchy.h"

#include "guides/orientFrameUp.h"
#include "guides/unitFloatFromHash.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace velloran {

namespace {

// Spaces the hash inputs in childLayout, so one id yields several separate draws.
constexpr uint64_t golden = 0x9E3779B97F4A7C15ull;
// Parents per task when the children are built on the pool.
constexpr std::size_t parentGrain = 16;

// Offsets of one child: from the root offset to the tip offset along the parent, turned about
// its axis by up to `twist` at the tip.
std::vector<Vec3f> childOffsets(std::size_t n, const Vec3f& root, const Vec3f& tip, float twist) {
    std::vector<Vec3f> offsets(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Runs from 0 at the root to 1 at the tip; a single point gets 0, which avoids dividing by
        // zero.
        const float t = n < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
        const Vec3f o = root * (1.0f - t) + tip * t;
        const float angle = t * twist;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // Rotates x and y and leaves z alone. With root and tip both (1, 0, 0), a twist of pi/2
        // and 3 points, the offsets are (1, 0), about (0.71, 0.71) and (0, 1).
        offsets[i] = {o.x * c - o.y * s, o.y * c + o.x * s, o.z};
    }
    return offsets;
}

// The root and tip offsets of the child of this id in the parent's tube.
void childLayout(const TubeSpec& parentTube, uint64_t id, const ChildGuideSettings& settings,
                 Vec3f& root, Vec3f& tip) {
    const uint64_t m = hashMix(id);
    const float jy = 2.0f * unitFloatFromHash(m + 4 * golden) - 1.0f;
    const float jx = 2.0f * unitFloatFromHash(m + 5 * golden) - 1.0f;
    float lx = 0.0f;
    float ly = 0.0f;
    if (parentTube.isRound()) {
        const float a = 2.0f * std::numbers::pi_v<float> * unitFloatFromHash(m + 3 * golden);
        // The square root spreads children evenly over the disc's area: a draw of 0.25 gives
        // radius 0.5, and that inner disc holds a quarter of the area.
        const float r = std::sqrt(unitFloatFromHash(m + 2 * golden));
        lx = r * std::cos(a);
        ly = r * std::sin(a);
    } else {
        const ProfilePoint p = parentTube.randomPoint(hashCombine(id, uint64_t{31582}));
        lx = p.x;
        ly = p.y;
    }
    root = {settings.rootSpread * lx, settings.rootSpread * ly, 0.0f};
    // The tip reuses the root's lx and ly, so a child stays on its side of the parent, and jitter
    // moves the tip alone. With lx 0.6, tipSpread 0.5, jitter 0.1 and jx -0.5, x is 0.3 - 0.05 =
    // 0.25.
    tip = {settings.tipSpread * lx + settings.jitter * jx,
           settings.tipSpread * ly + settings.jitter * jy, 0.0f};
}

} // namespace

uint32_t GuideHierarchy::generateChildren(uint32_t parentGroupId, const std::string& childGroupName,
                                          const ChildGuideSettings& settings,
                                          const std::vector<uint64_t>* parentIds) {
    invalidateHash();
    if (!group(parentGroupId))
        throw std::invalid_argument("generateChildren: unknown parent group");
    // A null list means the whole group. The list is checked in full before groups or guides
    // change.
    const std::vector<uint64_t> parents = parentIds ? *parentIds : guidesInGroup(parentGroupId);
    for (const uint64_t id : parents) {
        const HierarchyGuide* p = guide(id);
        if (!p || p->group != parentGroupId)
            throw std::invalid_argument("generateChildren: guide " + std::to_string(id) +
                                        " is not in the parent group");
    }
    uint32_t childGroup = 0;
    const GuideGroup* existing = nullptr;
    for (const GuideGroup& g : groups)
        if (g.name == childGroupName) {
            existing = &g;
            break;
        }
    if (existing) {
        if (existing->parent != parentGroupId)
            throw std::invalid_argument("generateChildren: group '" + childGroupName +
                                        "' belongs to another parent group");
        // The id is copied out, so the group pointer is not needed after this.
        childGroup = existing->id;
        // Regenerating replaces the earlier children of these parents.
        const std::unordered_set<uint64_t> listed(parents.begin(), parents.end());
        // Ids are collected first because removing guides while walking the vector would upset the
        // loop. Children of unlisted parents stay.
        std::vector<uint64_t> earlier;
        for (const HierarchyGuide& g : guides)
            if (g.group == childGroup && listed.count(g.parent) != 0)
                earlier.push_back(g.id);
        removeGuides(earlier);
    } else {
        childGroup = addGroup(childGroupName, parentGroupId);
    }

    // Ids first, in parent order, so each is checked against every earlier one; the children
    // themselves are then built on the pool, each parent's into its own slots.
    struct Batch {
        std::size_t parent; // position
        std::size_t first;  // position of its first child
    };
    std::vector<Batch> batches;
    // Taken after the removal above, which can change the size and the positions of guides.
    const std::size_t firstChild = guides.size();
    std::size_t next = firstChild;
    std::vector<uint64_t> childIds;
    for (const uint64_t parentId : parents) {
        const std::size_t parentPos = guideIndex_.at(parentId);
        if (guides[parentPos].points.size() < 2)
            continue;
        // With 10 guides, two parents and a count of 3, the batches start at 10 and 13 and next
        // ends at 16.
        batches.push_back({parentPos, next});
        for (uint64_t k = 0; k < settings.count; ++k) {
            uint64_t c = hashCombine(hashCombine(hashMix(parentId), settings.seed), k);
            // Zero means no guide, so it is skipped, as are taken ids. A parent listed twice thus
            // gets a second set of children under other ids.
            while (c == 0 || guideIndex_.count(c) != 0)
                c = hashMix(c);
            guideIndex_.emplace(c, next++);
            childIds.push_back(c);
        }
    }
    // The index already names these slots, so they must exist before a lookup by the new ids.
    // Resizing here also means the tasks' references are not moved by later growth.
    guides.resize(next);
    parallelFor(
        0, batches.size(),
        [&](std::size_t b) {
            // Parents lie below firstChild and tasks write only from there on, so this guide is
            // not changed while it is read.
            const HierarchyGuide& parent = guides[batches[b].parent];
            const std::vector<StrandFrame> frames = parent.frames();
            const std::size_t n = parent.points.size();
            for (uint64_t k = 0; k < settings.count; ++k) {
                const std::size_t pos = batches[b].first + k;
                HierarchyGuide& child = guides[pos];
                child.id = childIds[pos - firstChild];
                child.group = childGroup;
                child.parent = parent.id;
                child.tube = parent.tube;
                child.tube.scaleWidth(settings.widthFactor);
                Vec3f root, tip;
                childLayout(parent.tube, child.id, settings, root, tip);
                child.offsets = childOffsets(n, root, tip, settings.twist);
                // Must follow the offsets and tube, and precede frameUp, which reads the child's
                // points.
                buildChild(child, parent, nullptr, &frames);
                if (!parent.tube.isShaped())
                    child.frameUp = anyPerpendicular(rootDirection(child.points));
            }
        },
        parentGrain);
    return childGroup;
}

} // namespace velloran
