/*
 * Answers whether the scalp hides a point by rounding it to a cell and casting one ray to that
 * cell's centre. occluded looks in an atomic table first, and falls back to the locked shards when
 * the probed slots are taken. Answers depend only on the inputs fixed at construction, so entries
 * are never replaced and threads may race to add them. refreshVisibility compares keys to decide
 * whether an instance can be kept.
 */
#include "brush/ScalpVisibility.h"

#include "mesh/Box3f.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace velloran {
namespace {

// Shifts cells so that negative coordinates become non-negative and fit 21 bits, 0 to 2097151, as
// cellKey needs.
constexpr int64_t cellOffset = int64_t{1} << 20;
constexpr int64_t cellMax = (int64_t{1} << 21) - 1;

// 2^17 slots (1 MB) hold the cells a stroke over a whole head meets; a cell whose run of
// probeLimit slots is full goes to the shards.
constexpr std::size_t tableSlots = std::size_t{1} << 17;
constexpr std::size_t probeLimit = 16;
constexpr uint64_t keyMask = ~uint64_t{0} >> 1;
// The far border cell's key, hidden: that one cell is kept in the shards.
constexpr uint64_t emptySlot = ~uint64_t{0};

// Packs x into bits 0 to 20, y into 21 to 41 and z into 42 to 62, which leaves bit 63 free for the
// hidden flag.
uint64_t cellKey(int64_t cx, int64_t cy, int64_t cz) {
    return static_cast<uint64_t>(cx) | (static_cast<uint64_t>(cy) << 21) |
           (static_cast<uint64_t>(cz) << 42);
}

} // namespace

ScalpVisibility::ScalpVisibility(std::shared_ptr<const ScalpMesh> mesh, const Vec3f& eye,
                                 const Vec3f& viewDirection, bool orthographic)
    : mesh_(std::move(mesh)), eye_(eye), viewDirection_(viewDirection),
      orthographic_(orthographic) {
    if (mesh_) {
        cellSize_ = cellSizeFor(*mesh_);
        key_ = visibilityKey(*mesh_, eye_, viewDirection_, orthographic_);
        // Slots need the explicit fill, because zero is a real entry: the cell with key 0,
        // visible. Without a mesh the table stays null, and occluded returns before touching it.
        table_ = std::make_unique<std::atomic<uint64_t>[]>(tableSlots);
        for (std::size_t i = 0; i < tableSlots; ++i)
            table_[i].store(emptySlot, std::memory_order_relaxed);
    }
}

// A box diagonal of 30 gives cells of 0.2. The floor keeps the size above zero when all points
// coincide, as cellCoordinate divides by it.
float ScalpVisibility::cellSizeFor(const ScalpMesh& mesh) {
    const std::vector<Vec3f>& points = mesh.points();
    float diagonal = 1.0f;
    if (!points.empty()) {
        Box3f box;
        for (const Vec3f& p : points)
            box.extend(p);
        diagonal = length(box.max - box.min);
    }
    return std::max(diagonal / 150.0f, 1e-6f);
}

// With cells of 0.2, v = 0.5 gives floor(2.5) + 1048576 = 1048578. Clamping happens in double,
// before the cast, because converting an out-of-range value to an integer is undefined.
int64_t ScalpVisibility::cellCoordinate(float v) const {
    const double cell = std::floor(static_cast<double>(v / cellSize_)) + double(cellOffset);
    if (!(cell > 0.0)) // NaN joins the lowest border
        return 0;
    return cell >= double(cellMax) ? cellMax : static_cast<int64_t>(cell);
}

bool ScalpVisibility::occluded(const Vec3f& point) const {
    if (!mesh_)
        return false;
    const int64_t cx = cellCoordinate(point.x);
    const int64_t cy = cellCoordinate(point.y);
    const int64_t cz = cellCoordinate(point.z);
    const uint64_t key = cellKey(cx, cy, cz);
    // Two threads may test one cell at once; both answers are equal and the first stays.
    std::optional<bool> hidden;
    if (key != (emptySlot & keyMask)) {
        std::size_t slot = hashMix(key) & (tableSlots - 1);
        for (std::size_t probe = 0; probe < probeLimit; ++probe) {
            uint64_t entry = table_[slot].load(std::memory_order_relaxed);
            // Slots are never freed, so an empty one proves the key is not further along the run.
            if (entry == emptySlot) {
                if (!hidden)
                    hidden = testCell(cx, cy, cz);
                const uint64_t made = key | (uint64_t{*hidden} << 63);
                // On failure the exchange loads the winner's value into entry, and the test below
                // checks whether it was for this same cell. If not, probing goes on with hidden
                // kept, so the ray is not cast again. Relaxed order is enough since one word holds
                // the whole answer.
                if (table_[slot].compare_exchange_strong(entry, made, std::memory_order_relaxed))
                    return *hidden;
            }
            if ((entry & keyMask) == key)
                return (entry >> 63) != 0;
            slot = (slot + 1) & (tableSlots - 1);
        }
    }
    return occludedInShards(key, cx, cy, cz, hidden);
}

// Takes the shared lock for the lookup, drops it for the ray, then locks exclusively to insert. If
// another thread inserted meanwhile, emplace keeps that entry and returns it.
bool ScalpVisibility::occludedInShards(uint64_t key, int64_t cx, int64_t cy, int64_t cz,
                                       std::optional<bool> hidden) const {
    Shard& shard = shards_[hashMix(key) & 63];
    {
        const std::shared_lock lock(shard.mutex);
        const auto found = shard.occluded.find(key);
        if (found != shard.occluded.end())
            return found->second;
    }
    if (!hidden)
        hidden = testCell(cx, cy, cz);
    const std::lock_guard lock(shard.mutex);
    return shard.occluded.emplace(key, *hidden).first->second;
}

uint64_t ScalpVisibility::cachedCells() const {
    uint64_t count = 0;
    if (table_)
        for (std::size_t i = 0; i < tableSlots; ++i)
            count += table_[i].load(std::memory_order_relaxed) != emptySlot ? 1 : 0;
    for (Shard& shard : shards_) {
        const std::shared_lock lock(shard.mutex);
        count += shard.occluded.size();
    }
    return count;
}

// All points of a cell share the answer for its centre, so results near a silhouette are only as
// fine as the cell size.
bool ScalpVisibility::testCell(int64_t cx, int64_t cy, int64_t cz) const {
    const auto centreOf = [&](int64_t c) {
        return (static_cast<float>(c - cellOffset) + 0.5f) * cellSize_;
    };
    const Vec3f centre{centreOf(cx), centreOf(cy), centreOf(cz)};
    Vec3f origin;
    Vec3f direction;
    float distance = 0.0f;
    if (orthographic_) {
        origin = centre - viewDirection_ * 10000.0f;
        direction = viewDirection_;
        distance = 10000.0f;
    } else {
        const Vec3f v = centre - eye_;
        distance = length(v);
        // A cell centred on the eye has no usable direction and counts as visible.
        if (distance < 1e-6f)
            return false;
        origin = eye_;
        direction = v * (1.0f / distance);
    }
    float t = 0.0f;
    // At distance 100 with cells of 0.2 the limit is 100 - 0.01 - 0.693 = 99.297, so a hit at 99.5
    // leaves the cell visible and one at 99 hides it.
    if (!mesh_->intersectRay(origin, direction, nullptr, &t))
        return false;
    // The surface a cell sits on must not hide it: the hit has to be nearer than the centre by
    // a relative margin plus twice the cell's diagonal.
    return distance - std::max(distance * 1e-4f, 1e-4f) - cellSize_ * 3.4641016f > t;
}

uint64_t visibilityKey(const ScalpMesh& mesh, const Vec3f& eye, const Vec3f& viewDirection,
                       bool orthographic) {
    uint64_t h = hashCombine(uint64_t{0x1085ec6b33eb2716}, mesh.surfaceKey());
    for (const float value :
         {eye.x, eye.y, eye.z, viewDirection.x, viewDirection.y, viewDirection.z})
        h = hashCombine(h, value);
    return hashCombine(h, uint64_t{orthographic ? 1u : 0u});
}

std::shared_ptr<const ScalpVisibility>
refreshVisibility(const std::shared_ptr<const ScalpVisibility>& held,
                  std::shared_ptr<const ScalpMesh> mesh, const Vec3f& eye,
                  const Vec3f& viewDirection, bool orthographic) {
    if (!mesh)
        return nullptr;
    // Meshes are compared by key, not by pointer, so the instance returned may hold a different
    // mesh object from the one passed in.
    if (held && held->mesh() &&
        held->key() == visibilityKey(*mesh, eye, viewDirection, orthographic))
        return held;
    return std::make_shared<const ScalpVisibility>(std::move(mesh), eye, viewDirection,
                                                   orthographic);
}

} // namespace velloran
