#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace velloran {

class ScalpMesh;

// Whether the scalp hides a world point from the camera, answered per small cube of space (a
// 150th of the scalp's extent) with one ray per cube and remembered in a lock-free table (cells
// it has no room for in 64 separately locked shards), so the weight callbacks of parallel dabs
// can ask for every point. Inputs are fixed at construction; a moved camera or a changed scalp
// needs a new instance.
class ScalpVisibility {
public:
    // A null mesh makes every point visible (key 0, cell size 1).
    ScalpVisibility(std::shared_ptr<const ScalpMesh> mesh, const Vec3f& eye,
                    const Vec3f& viewDirection, bool orthographic);
    ScalpVisibility(const ScalpVisibility&) = delete;
    ScalpVisibility& operator=(const ScalpVisibility&) = delete;

    // Thread-safe; a cell in the table is read without a lock; rays are cast outside any lock.
    bool occluded(const Vec3f& point) const;
    // Cells cached so far: the table's, then the shards' under each shard's lock.
    uint64_t cachedCells() const;

    const std::shared_ptr<const ScalpMesh>& mesh() const { return mesh_; }
    const Vec3f& eye() const { return eye_; }
    const Vec3f& viewDirection() const { return viewDirection_; }
    bool orthographic() const { return orthographic_; }
    float cellSize() const { return cellSize_; }
    uint64_t key() const { return key_; }

    // The diagonal of the mesh points' box over 150 (a diagonal of 1 without points), at least
    // 1e-6.
    static float cellSizeFor(const ScalpMesh& mesh);
    // floor(v / cellSize) + 2^20, clamped to the 21-bit range.
    int64_t cellCoordinate(float v) const;

private:
    // Readers share the lock, so lookups of cached cells never wait on one another; a shard
    // fills its own cache lines, so locking one does not pull a neighbour's away.
    struct alignas(64) Shard {
        std::shared_mutex mutex;
        std::unordered_map<uint64_t, bool> occluded;
    };

    bool testCell(int64_t cx, int64_t cy, int64_t cz) const;
    // The cell's answer from the shards, tested and entered there when missing.
    bool occludedInShards(uint64_t key, int64_t cx, int64_t cy, int64_t cz,
                          std::optional<bool> hidden) const;

    std::shared_ptr<const ScalpMesh> mesh_;
    Vec3f eye_;
    Vec3f viewDirection_;
    bool orthographic_ = false;
    float cellSize_ = 1.0f;
    uint64_t key_ = 0;
    // Slots of cell key | hidden << 63 (keys take 63 bits), emptySlot where none is yet.
    std::unique_ptr<std::atomic<uint64_t>[]> table_;
    mutable std::array<Shard, 64> shards_;
};

// The key of a visibility: the scalp's surface key, the eye's and direction's bit patterns and
// the orthographic flag.
uint64_t visibilityKey(const ScalpMesh& mesh, const Vec3f& eye, const Vec3f& viewDirection,
                       bool orthographic);

// The held instance when it is for the same key, else a new one; null without a mesh.
std::shared_ptr<const ScalpVisibility>
refreshVisibility(const std::shared_ptr<const ScalpVisibility>& held,
                  std::shared_ptr<const ScalpMesh> mesh, const Vec3f& eye,
                  const Vec3f& viewDirection, bool orthographic);

} // namespace velloran
