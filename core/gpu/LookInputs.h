#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace velloran {
struct GraphDocument;
class ScalpMesh;
} // namespace velloran

namespace velloran::gpu {

// Cache entries: each kind's builder defines and fills its own; entries are shared so that
// a sub-run's entry survives the reset of its parent's per-node maps.
struct HairGridCacheEntry;
struct TieCacheEntry;
struct PartnerCacheEntry;
struct RootCacheEntry;
struct TwistCacheEntry;
struct JiggleCacheEntry;
struct MeshCutCacheEntry;
struct CentersRunEntry;
struct BranchRunEntry;
struct CollideCacheEntry;
struct LongestCacheEntry;
struct InterpolateCacheEntry;
struct ClumpCacheEntry;
struct CurlCacheEntry;
struct PartCacheEntry;

// The planner's cache of lowered per-node inputs, kept between drag values so that the next
// plan of the same chain reuses them. Maps are keyed by graph node id.
class LookInputs {
public:
    template <typename Entry>
    using NodeMap = std::map<uint32_t, std::shared_ptr<Entry>>;

    NodeMap<HairGridCacheEntry> hairGridCache;
    NodeMap<TieCacheEntry> tieCache;
    NodeMap<PartnerCacheEntry> partnerCache;
    NodeMap<RootCacheEntry> rootCache;
    NodeMap<TwistCacheEntry> twistCache;
    NodeMap<JiggleCacheEntry> jiggleCache;
    NodeMap<MeshCutCacheEntry> meshCutCache;
    std::shared_ptr<const ScalpMesh> scalp; // the groom's scalp handed to the last lowering
    NodeMap<CentersRunEntry> centersRuns;
    NodeMap<BranchRunEntry> branchRuns;
    NodeMap<CollideCacheEntry> collideCache;
    NodeMap<LongestCacheEntry> longestCache;
    NodeMap<InterpolateCacheEntry> interpolateCache;
    std::map<std::pair<uint32_t, int32_t>, std::shared_ptr<ClumpCacheEntry>> clumpCache;
    NodeMap<CurlCacheEntry> curlCache;
    NodeMap<PartCacheEntry> partCache;
    const GraphDocument* graph = nullptr; // the graph the entries belong to
    double lowerMs = 0.0;                 // duration of the last lowering
    uint64_t guidesRebuilt = 0;           // by the last lowering, sub-runs included
    uint64_t rebinds = 0;                 // since the cache was made, sub-runs included

    LookInputs() = default;
    LookInputs(const LookInputs&) = delete;
    LookInputs& operator=(const LookInputs&) = delete;
    LookInputs(LookInputs&&) = default;
    // Moves the per-node maps; copies scalp, centersRuns and branchRuns (the source keeps
    // them).
    LookInputs& operator=(LookInputs&& other) noexcept;
};

} // namespace velloran::gpu
