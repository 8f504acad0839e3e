#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"
#include "strands/detail/SharedArray.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace velloran {

class InstanceSet;
struct CardMesh;
struct FeatherLayer;

// Strands (hair, fur or feather curves) with per-strand ids and roots, one flat points array
// split by n + 1 offsets, a width per point, named per-strand and per-point float channels and
// optional attachments. Arrays are shared copy-on-write: copying a set copies handles only.
// Built by one writer, then shared read-only as std::shared_ptr<const StrandSet>.
//
// Writers obtain arrays through mutate(arrayMutex) of their handles and call invalidateCaches
// first when they change ids, offsets or points.
class StrandSet {
public:
    // Bounds of a set or of a block of strands. min.x > max.x marks an empty extent.
    struct Extent {
        Vec3f min;
        Vec3f max;
        float maxLength = 0.0f; // polyline length of the longest strand
        bool finite = true;     // every coordinate of every point is finite
    };

    // One named float channel.
    struct Channel {
        detail::SharedArray<float> values;
        float defaultValue = 0.0f;
    };

    using ChannelMap = std::map<std::string, Channel>;

    // Strands per block of cached bounds.
    static constexpr uint64_t extentBlockStrands = 2048;

    // resetTopology / resetUniform flags: the caller writes every point / width itself.
    static constexpr unsigned keepPointsUninitialised = 1;
    static constexpr unsigned keepWidthsUninitialised = 2;

    // An empty valid set: offsets {0}, no channels, no attachments.
    StrandSet();
    // Shares every array and channel (both sides marked shared) and the cached bounds.
    StrandSet(const StrandSet& other);
    // Takes everything; other is left a valid empty set without channels.
    StrandSet(StrandSet&& other) noexcept;
    StrandSet& operator=(const StrandSet& other);
    StrandSet& operator=(StrandSet&& other) noexcept;
    ~StrandSet();

    // --- Reading (any number of threads while nobody writes) ---

    uint64_t strandCount() const { return ids.get().size(); }
    uint64_t pointCount() const { return points.get().size(); }
    // offsets[i + 1] - offsets[i]; i is not checked.
    uint64_t strandPointCount(uint64_t i) const {
        const std::vector<uint64_t>& o = offsets.get();
        return o[i + 1] - o[i];
    }
    // The first point of strand i; i is not checked.
    const Vec3f* strandPoints(uint64_t i) const { return points.get().data() + offsets.get()[i]; }
    // The common point count of all strands, 0 when they differ or there are none.
    uint64_t uniformPointCount() const;
    // The largest point count of any strand, 0 without strands.
    uint64_t maxPointCount() const;

    // The channel's values, or null when there is no such channel.
    const std::vector<float>* strandChannel(const std::string& name) const;
    const std::vector<float>* pointChannel(const std::string& name) const;
    // The channel's default value, 0 when there is no such channel.
    float strandChannelDefault(const std::string& name) const;
    float pointChannelDefault(const std::string& name) const;
    // Channel names in ascending order.
    std::vector<std::string> strandChannelNames() const;
    std::vector<std::string> pointChannelNames() const;

    // Hash of ids, offsets, roots, points, widths, channel names and values and the instances;
    // channel defaults, cards and feathers do not take part.
    uint64_t contentHash() const;

    // True when every invariant holds; otherwise false with the first failure's message in
    // *why (when why is not null). Never throws.
    bool validate(std::string* why = nullptr) const;

    // Calls visitor(first element, bytes) for each non-empty array, then each non-empty
    // channel (per-strand, then per-point, in name order).
    void visitArrays(const std::function<void(const void*, uint64_t)>& visitor) const;

    // Bounds of the whole set, computed in parallel blocks on first use and cached.
    Extent extent() const;

    // Bounds of this set reusing previous's cached block bounds, recomputing only the blocks
    // that hold the changed strand indices. Falls back to extent() when previous has no usable
    // blocks (different strand, point or block count). Indices at or past the end are ignored.
    Extent extentAfterChange(const StrandSet& previous, const std::vector<uint32_t>& changed) const;

    // --- Writing (by the set's single writer) ---

    // Drops the cached bounds; one atomic load when nothing is cached.
    void invalidateCaches();
    // This set's cached bounds become a copy of other's (none when other has none).
    void copyExtentCacheFrom(const StrandSet& other);
    // Drops the cache, makes points private and returns strand i's first point.
    Vec3f* mutableStrandPoints(uint64_t i);
    // Drops the cache and makes points private, copying them (in parallel) when shared, so
    // that a writer may leave some strands as they came; returns the array.
    std::vector<Vec3f>& mutablePoints();
    // Makes points private without filling them from a shared array (stale or zero contents),
    // for a writer that overwrites every point. The caller invalidates the caches first.
    std::vector<Vec3f>& detachPoints();

    // Creates or reuses the channel, sets its default and fills it with one default per strand
    // (per point); returns the writable values.
    std::vector<float>& addStrandChannel(const std::string& name, float defaultValue);
    std::vector<float>& addPointChannel(const std::string& name, float defaultValue);
    // The channel's values made private, or null when there is no such channel.
    std::vector<float>* mutableStrandChannel(const std::string& name);
    std::vector<float>* mutablePointChannel(const std::string& name);
    // A private copy of other's channel and default; null (nothing changed) when other lacks
    // the channel or its length is not this set's strand (point) count.
    std::vector<float>* copyStrandChannelFrom(const std::string& name, const StrandSet& other);
    std::vector<float>* copyPointChannelFrom(const std::string& name, const StrandSet& other);
    // Drops the channel of that name; nothing when there is none.
    void removeStrandChannel(const std::string& name);
    void removePointChannel(const std::string& name);

    // Appends one strand (widths empty means 1.0 per point) and a default to every channel;
    // returns its index. Throws std::invalid_argument, the set untouched, when widths is
    // neither empty nor as long as points.
    uint64_t addStrand(uint64_t id, const std::vector<Vec3f>& strandPoints,
                       const std::vector<float>& strandWidths, const StrandRoot& root);

    // Appends all of other's strands (other is not this set), merging the channels: missing
    // values take the defaults, per-strand values fill per-point channels of the same name.
    // Attachments of this set stay; other's are not taken.
    void append(const StrandSet& other);

    // A new set of copies of the listed strands (each below the strand count; repeats and any
    // order allowed), with every channel, the instances and the card and feather lists.
    StrandSet subset(const std::vector<uint64_t>& indices) const;
    // subset of 32-bit indices, as change lists and routings hold them, without widening them.
    StrandSet subset32(const std::vector<uint32_t>& indices) const;
    // subset32 of each list, one result per list, all formed in one sweep over this set's
    // strands; requires every list ascending (lists may share strands).
    std::vector<StrandSet> subsetsOfAscending(std::span<const std::vector<uint32_t>> lists) const;

    // subset of the strands whose ids detail::keepStrand keeps at this fraction, in order.
    StrandSet subsetByFraction(float fraction) const;

    // Resizes every array and channel to strands of these point counts: ids 0, roots on no
    // face, points at the origin, widths 1, channels their defaults (see the keep flags).
    void resetTopology(const std::vector<uint64_t>& pointCounts, unsigned flags = 0);
    // The same for `strands` strands of `pointsPerStrand` points each.
    void resetUniform(uint64_t strands, uint64_t pointsPerStrand, unsigned flags = 0);
    // Makes the five arrays private and reserves capacity.
    void reserve(uint64_t strands, uint64_t pointCapacity);
    // Removes all strands and attachments; channels keep their names and defaults.
    void clear();

    // Points (widths) become other's, moved when other was their only holder (other is left
    // without points), else copied. Returns the writable array.
    std::vector<Vec3f>& takePoints(StrandSet& other);
    std::vector<float>& takeWidths(StrandSet& other);
    // Points (widths) become a private copy of other's.
    std::vector<Vec3f>& copyPointsFrom(const StrandSet& other);
    std::vector<float>& copyWidthsFrom(const StrandSet& other);
    // The same for a caller that then writes every point (width) of the listed strands
    // (ascending): theirs are left out of the copy. Other has this set's offsets.
    std::vector<Vec3f>& copyPointsFrom(const StrandSet& other,
                                       const std::vector<uint32_t>& rewritten);
    std::vector<float>& copyWidthsFrom(const StrandSet& other,
                                       const std::vector<uint32_t>& rewritten);
    // Shares other's points and takes its cached bounds; the caller keeps the strand count
    // and offsets of both sets equal.
    void sharePointsFrom(const StrandSet& other);

    // Replaces each unusable root width (not finite or not above 0) by the strand's largest
    // valid width, else the set's first valid root width, else the fallback; returns the number
    // of strands changed, 0 when widths are not per point.
    uint64_t repairRootWidths(float fallback);

    // --- Fields ---

    mutable std::mutex extentMutex; // guards cachedExtent and blockExtents
    mutable std::shared_ptr<const Extent> cachedExtent;
    // One extent per block of extentBlockStrands strands; never changed once stored.
    mutable std::shared_ptr<std::vector<Extent>> blockExtents;
    mutable std::atomic<bool> extentCached{false};

    detail::SharedArray<uint64_t> ids;
    detail::SharedArray<StrandRoot> roots;
    detail::SharedArray<uint64_t> offsets; // strandCount + 1 entries
    detail::SharedArray<Vec3f> points;
    detail::SharedArray<float> widths; // one per point
    ChannelMap strandChannels;
    ChannelMap pointChannels;
    std::shared_ptr<const InstanceSet> instances;
    std::vector<std::shared_ptr<const CardMesh>> cards;
    std::vector<std::shared_ptr<const FeatherLayer>> feathers;
    std::mutex arrayMutex; // passed to every copy-on-write access of the arrays and channels

private:
    void resetArrays(uint64_t strands, uint64_t pointTotal, unsigned flags);
    void storeExtent(const Extent& extent, std::shared_ptr<std::vector<Extent>> blocks) const;
    bool loadCachedExtent(Extent& out) const;
};

// The union of the extents; the empty extent for none.
StrandSet::Extent mergeExtents(const std::vector<StrandSet::Extent>& blocks);

namespace detail {

// Bounds of the strands [first, last) of these offsets and points.
StrandSet::Extent strandRangeExtent(const uint64_t* offsets, const Vec3f* points, uint64_t first,
                                    uint64_t last);

// Whether a strand of this id stays at this fraction: stable per id, and a larger fraction
// only adds strands. 1 or more keeps all, 0 or less (or NaN) none.
bool keepStrand(uint64_t id, float fraction);

// Fills values[start + offsets[i] - offsets[0], start + offsets[i+1] - offsets[0]) with
// strandValues[i]; nothing when strandValues is null or not strandCount long, or when offsets
// are too short.
void spreadStrandValues(std::vector<float>& values, uint64_t start,
                        const std::vector<uint64_t>& offsets, uint64_t strandCount,
                        const std::vector<float>* strandValues);

// Called as fill(values, from, name) for a channel whose values from index `from` on were
// filled with its default.
using ChannelFill = std::function<void(std::vector<float>&, uint64_t, const std::string&)>;

// Appends source's channels onto destination's: channels of both are concatenated, channels
// only in destination are cut or extended to newCount with their default (then fillMissing),
// channels only in source are created with oldCount defaults (then fillNew) and source's values.
void appendChannels(StrandSet::ChannelMap& destination, const StrandSet::ChannelMap& source,
                    uint64_t oldCount, uint64_t newCount, const ChannelFill& fillNew,
                    const ChannelFill& fillMissing, std::mutex& arrayMutex);

} // namespace detail

} // namespace velloran
