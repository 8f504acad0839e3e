/*
 * Answers lookups on the guide hierarchy, resolves inherited attributes, orders guides by level
 * and keeps the content hash. Guides are found through an index from id to position in the guide
 * list, which has to be rebuilt when that list changes; groups are searched in order. Parents are
 * stored as ids, so every walk up them is bounded by the element count and a loop in the data
 * still ends. The hash is computed on demand and cached in a value and a flag, which edits mark
 * stale before they write.
 */
#include "guides/GuideHierarchy.h"

#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

uint64_t combineVec(uint64_t h, const Vec3f& v) {
    return hashCombine(hashCombine(hashCombine(h, v.x), v.y), v.z);
}

uint64_t combineList(uint64_t h, const std::vector<Vec3f>& values) {
    // The length goes in first so that lists hashed back to back cannot run together: three points
    // and no offsets differ from two points and one offset.
    h = hashCombine(h, uint64_t{values.size()});
    for (const Vec3f& v : values)
        h = combineVec(h, v);
    return h;
}

uint64_t combineList(uint64_t h, const std::vector<float>& values) {
    h = hashCombine(h, uint64_t{values.size()});
    for (const float v : values)
        h = hashCombine(h, v);
    return h;
}

uint64_t guideHash(uint64_t h, const HierarchyGuide& g) {
    h = hashCombine(h, g.id);
    h = hashCombine(h, uint64_t{g.group});
    h = hashCombine(h, g.parent);
    h = hashCombine(h, uint64_t{g.locked ? 1u : 0u});
    // Widened as a signed number first, so the -1 of an unattached root has one fixed 64-bit form.
    h = hashCombine(h, static_cast<uint64_t>(int64_t{g.root.face}));
    h = hashCombine(hashCombine(h, g.root.u), g.root.v);
    h = combineVec(h, g.frameUp);
    h = tubeSpecHash(h, g.tube);
    // The maps iterate in name order, so the order in which attributes were set does not affect
    // the hash.
    for (const auto& [name, value] : g.attributes)
        h = hashCombine(hashString(h, name), value);
    for (const auto& [name, values] : g.pointAttributes)
        h = combineList(hashString(h, name), values);
    h = combineList(h, g.points);
    h = combineList(h, g.offsets);
    h = combineList(h, g.rootLocal);
    h = combineVec(h, g.frameUpLocal);
    // The derived roll reaches guide sets and so graph results; the scalp can change it alone.
    if (!g.tube.extraTwist.empty())
        h = combineList(h, g.tube.extraTwist);
    return h;
}

// Null both for a primary guide (parent 0) and for a parent id that no guide has.
const HierarchyGuide* parentOf(const GuideHierarchy& h, const HierarchyGuide& g) {
    return g.parent == 0 ? nullptr : h.guide(g.parent);
}

// The guide, its parent, grandparent, ... while known, at most one more than the guide count.
std::vector<const HierarchyGuide*> ancestorChain(const GuideHierarchy& h,
                                                 const HierarchyGuide* start) {
    std::vector<const HierarchyGuide*> chain;
    // In a parent loop the chain repeats guides until the bound stops it: two guides that are each
    // other's parent give A, B, A. Callers that apply the chain from its far end still finish with
    // the starting guide's own values.
    for (const HierarchyGuide* g = start; g && chain.size() <= h.guides.size(); g = parentOf(h, *g))
        chain.push_back(g);
    return chain;
}

} // namespace

// The atomics cannot be copied, so the members are listed by hand here, in the move constructor
// and in the move assignment; a new member has to be added to all three. The index holds
// positions, not pointers, so it fits the copied guide list as it is.
GuideHierarchy::GuideHierarchy(const GuideHierarchy& other)
    : groups(other.groups), guides(other.guides), nextGroupId(other.nextGroupId),
      nextGuideId(other.nextGuideId), scalpTopology(other.scalpTopology),
      tubeShapes(other.tubeShapes), warnings(other.warnings), guideIndex_(other.guideIndex_),
      widthScale_(other.widthScale_) {
    copyHashFrom(other);
}

GuideHierarchy::GuideHierarchy(GuideHierarchy&& other) noexcept
    : groups(std::move(other.groups)), guides(std::move(other.guides)),
      nextGroupId(other.nextGroupId), nextGuideId(other.nextGuideId),
      scalpTopology(other.scalpTopology), tubeShapes(std::move(other.tubeShapes)),
      warnings(std::move(other.warnings)), guideIndex_(std::move(other.guideIndex_)),
      widthScale_(other.widthScale_) {
    copyHashFrom(other);
}

GuideHierarchy& GuideHierarchy::operator=(const GuideHierarchy& other) {
    // The copy is completed in a temporary first, so a failed allocation leaves this hierarchy as
    // it was.
    if (this != &other)
        *this = GuideHierarchy(other);
    return *this;
}

GuideHierarchy& GuideHierarchy::operator=(GuideHierarchy&& other) noexcept {
    if (this == &other)
        return *this;
    groups = std::move(other.groups);
    guides = std::move(other.guides);
    nextGroupId = other.nextGroupId;
    nextGuideId = other.nextGuideId;
    scalpTopology = other.scalpTopology;
    tubeShapes = std::move(other.tubeShapes);
    warnings = std::move(other.warnings);
    guideIndex_ = std::move(other.guideIndex_);
    widthScale_ = other.widthScale_;
    copyHashFrom(other);
    return *this;
}

void GuideHierarchy::copyHashFrom(const GuideHierarchy& other) {
    // The flag is lowered before the value is replaced and raised after it. The acquire load below
    // pairs with the release store in hash(), since another thread may be filling the source's
    // cache while it is copied.
    hashValid_.store(false, std::memory_order_relaxed);
    if (!other.hashValid_.load(std::memory_order_acquire))
        return;
    cachedHash_.store(other.cachedHash_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    hashValid_.store(true, std::memory_order_release);
}

const GuideGroup* GuideHierarchy::group(uint32_t id) const {
    for (const GuideGroup& g : groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

int GuideHierarchy::groupLevel(uint32_t id) const {
    const GuideGroup* g = group(id);
    if (!g)
        return -1;
    // A chain without a loop takes fewer steps than there are groups, so passing this bound proves
    // a loop.
    const std::size_t bound = groups.size() + 1;
    int level = 0;
    // Parent 0 marks a root group even when a file holds a group of id 0.
    while (g->parent != 0) {
        const GuideGroup* up = group(g->parent);
        if (!up)
            break;
        // Counted only once the parent has been found, so a dangling parent id adds no level. With
        // group 3 under 2 and 2 under root group 1, the walk from 3 takes two steps and returns 2.
        g = up;
        if (static_cast<std::size_t>(++level) > bound)
            return -1;
    }
    return level;
}

std::unordered_map<uint32_t, int> GuideHierarchy::levelsByGroup() const {
    std::unordered_map<uint32_t, int> levels;
    levels.reserve(groups.size());
    // The first group of a shared id is kept, as in group().
    for (const GuideGroup& g : groups)
        levels.try_emplace(g.id, groupLevel(g.id));
    return levels;
}

int GuideHierarchy::maxLevel() const {
    int level = -1;
    for (const GuideGroup& g : groups)
        level = std::max(level, groupLevel(g.id));
    return level;
}

uint32_t GuideHierarchy::groupId(const std::string& name) const {
    for (const GuideGroup& g : groups)
        if (g.name == name)
            return g.id;
    return 0;
}

const HierarchyGuide* GuideHierarchy::guide(uint64_t id) const {
    const auto it = guideIndex_.find(id);
    // The pointer leads into the guide vector and holds only until guides are added, removed or
    // reordered.
    return it == guideIndex_.end() ? nullptr : &guides[it->second];
}

HierarchyGuide* GuideHierarchy::editGuide(uint64_t id) {
    // Writes through the returned pointer go unnoticed, so calling hash() between this call and
    // the write would cache the old content.
    invalidateHash();
    const auto it = guideIndex_.find(id);
    return it == guideIndex_.end() ? nullptr : &guides[it->second];
}

std::vector<uint64_t> GuideHierarchy::guidesInGroup(uint32_t groupId) const {
    std::vector<uint64_t> ids;
    for (const HierarchyGuide& g : guides)
        if (g.group == groupId)
            ids.push_back(g.id);
    return ids;
}

std::vector<uint64_t> GuideHierarchy::childGuides(uint64_t guideId) const {
    std::vector<uint64_t> ids;
    for (const HierarchyGuide& g : guides)
        if (g.parent == guideId)
            ids.push_back(g.id);
    return ids;
}

bool GuideHierarchy::hasAttributes() const {
    // Asked on every brush dab: the first block alone, then the rest on the pool.
    constexpr std::size_t block = 4096;
    // Only the end is clamped to the guide count, so b has to be a block that exists.
    const auto anyIn = [&](std::size_t b) {
        const auto first = guides.begin() + static_cast<std::ptrdiff_t>(b * block);
        const auto last =
            guides.begin() + static_cast<std::ptrdiff_t>(std::min(guides.size(), (b + 1) * block));
        return std::any_of(first, last,
                           [](const HierarchyGuide& g) { return !g.attributes.empty(); });
    };
    // One return serves two cases: no guides gives false, a hit in the first block gives true.
    if (guides.empty() || anyIn(0))
        return !guides.empty();
    // Rounded up to cover a partial last block: 10000 guides make 3 blocks, of which 1 and 2
    // remain to be searched.
    const std::size_t blocks = (guides.size() + block - 1) / block;
    // One byte per block, because tasks write their entries at the same time and the packed bits
    // of a vector<bool> would share storage.
    std::vector<uint8_t> found(blocks, 0);
    parallelFor(1, blocks, [&](std::size_t b) { found[b] = anyIn(b) ? 1 : 0; });
    return std::find(found.begin(), found.end(), 1) != found.end();
}

bool GuideHierarchy::hasPointAttributes() const {
    return std::any_of(guides.begin(), guides.end(),
                       [](const HierarchyGuide& g) { return !g.pointAttributes.empty(); });
}

std::vector<std::string> GuideHierarchy::attributeNames() const {
    std::vector<std::string> names;
    for (const HierarchyGuide& g : guides) {
        for (const auto& entry : g.attributes)
            names.push_back(entry.first);
        for (const auto& entry : g.pointAttributes)
            names.push_back(entry.first);
    }
    // Sorting comes first because unique only removes neighbouring duplicates.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> GuideHierarchy::pointAttributeNames() const {
    std::vector<std::string> names;
    for (const HierarchyGuide& g : guides)
        for (const auto& entry : g.pointAttributes)
            names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool GuideHierarchy::inheritedAttribute(const HierarchyGuide* start, const std::string& name,
                                        float& out) const {
    const HierarchyGuide* g = start;
    // The count stops a parent loop after every guide could have been visited once.
    for (std::size_t seen = 0; g && seen <= guides.size(); ++seen) {
        if (const auto it = g->attributes.find(name); it != g->attributes.end()) {
            out = it->second;
            return true;
        }
        g = parentOf(*this, *g);
    }
    return false;
}

bool GuideHierarchy::inheritedPointAttribute(const HierarchyGuide* start, const std::string& name,
                                             std::vector<float>& out) const {
    const HierarchyGuide* g = start;
    for (std::size_t seen = 0; g && seen <= guides.size(); ++seen) {
        if (const auto it = g->pointAttributes.find(name); it != g->pointAttributes.end()) {
            // Resampled to the starting guide's point count, not the ancestor's: a parent's 5
            // values reach a 9-point child as 9.
            out = resampleValueList(it->second, start->points.size());
            return true;
        }
        g = parentOf(*this, *g);
    }
    return false;
}

std::map<std::string, float>
GuideHierarchy::inheritedAttributes(const HierarchyGuide* start) const {
    std::map<std::string, float> values;
    const auto chain = ancestorChain(*this, start);
    // Applied from the farthest ancestor down, so nearer values overwrite: a grandparent with a=1,
    // b=2 and a parent with a=3 give a=3, b=2.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& [name, value] : (*it)->attributes)
            values[name] = value;
    return values;
}

std::map<std::string, std::vector<float>>
GuideHierarchy::inheritedPointAttributes(const HierarchyGuide* start) const {
    std::map<std::string, std::vector<float>> values;
    const auto chain = ancestorChain(*this, start);
    // A null start gives an empty chain, so start is not dereferenced below.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& [name, list] : (*it)->pointAttributes)
            values[name] = resampleValueList(list, start->points.size());
    return values;
}

std::vector<std::size_t>
GuideHierarchy::orderByLevel(const std::vector<std::size_t>& positions) const {
    // Levels are worked out once per group here, not by walking the group links again for each
    // guide.
    const auto levels = levelsByGroup();
    std::vector<std::pair<int, std::size_t>> keyed;
    keyed.reserve(positions.size());
    for (const std::size_t p : positions) {
        const auto it = levels.find(guides[p].group);
        keyed.emplace_back(it == levels.end() ? 0 : it->second, p);
    }
    // Stability keeps the given order within a level: positions 5, 2, 7 at levels 1, 0, 1 become
    // 2, 5, 7. Guides of a looped group have level -1 and come first.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> ordered;
    ordered.reserve(keyed.size());
    for (const auto& entry : keyed)
        ordered.push_back(entry.second);
    return ordered;
}

// Threads that find the flag down may each compute the hash; they read the same content and store
// the same value, so it does not matter which finishes last.
uint64_t GuideHierarchy::hash() const {
    if (hashValid_.load(std::memory_order_acquire))
        return cachedHash_.load(std::memory_order_relaxed);
    uint64_t h = hashMix(groups.size());
    h = hashCombine(h, scalpTopology);
    // The default scale of 1 adds nothing to the hash, and neither does an empty shape library
    // below.
    if (widthScale_ != 1.0f)
        h = hashCombine(h, widthScale_);
    for (const GuideGroup& g : groups) {
        h = hashCombine(hashCombine(h, uint64_t{g.id}), uint64_t{g.parent});
        h = hashString(h, g.name);
    }
    if (!tubeShapes.empty()) {
        h = hashCombine(h, uint64_t{tubeShapes.size()});
        for (const auto& [name, shape] : tubeShapes)
            h = hashCombine(hashString(h, name), shape ? shape->hash : 0);
    }
    h = hashCombine(h, uint64_t{guides.size()});
    for (const HierarchyGuide& g : guides)
        h = guideHash(h, g);
    // The value goes in before the flag is released, so a thread that sees the flag up also reads
    // the finished value.
    cachedHash_.store(h, std::memory_order_relaxed);
    hashValid_.store(true, std::memory_order_release);
    return h;
}

uint64_t GuideHierarchy::newGuideId() {
    invalidateHash();
    uint64_t id = nextGuideId;
    // Id 0 is skipped because a parent of 0 means none. With nextGuideId 5 and ids 5 and 6 taken,
    // this returns 7 and leaves 8. The id is not entered in the index here, but moving nextGuideId
    // on keeps the next call from returning it again.
    while (id == 0 || guideIndex_.count(id) != 0)
        ++id;
    nextGuideId = id + 1;
    return id;
}

void GuideHierarchy::rebuildIndex() {
    invalidateHash();
    guideIndex_.clear();
    guideIndex_.reserve(guides.size());
    for (std::size_t i = 0; i < guides.size(); ++i)
        guideIndex_[guides[i].id] = i;
}

void GuideHierarchy::setWidthScale(float scale) {
    // Written as a negated comparison so that NaN, which fails every comparison, is caught too.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    // Checked before invalidating, so setting the same scale again keeps the cached hash.
    if (scale == widthScale_)
        return;
    invalidateHash();
    widthScale_ = scale;
}

} // namespace velloran
