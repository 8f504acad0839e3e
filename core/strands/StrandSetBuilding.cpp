/*
 * Builds and reshapes strand sets: it appends strands, copies subsets, resets arrays to a new
 * topology and moves or shares points and widths between sets. Subsets are formed in two phases: a
 * layout step writes the offsets, creates the channel entries and allocates the arrays at final
 * size, then tasks copy runs of strands into ranges that do not overlap, so they need no lock. The
 * reset functions write the offsets first, because the last offset gives the point total that
 * sizes the rest. Functions that change points or offsets deal with the cached bounds as well,
 * while changes to widths alone leave that cache in place.
 */
#include "strands/StrandSet.h"

#include "strands/copyUnlistedStrands.h"
#include "strands/detail/freshArrays.h"
#include "strands/detail/runningOffsets.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

// Offsets written per task in resetUniform.
constexpr std::size_t offsetChunk = 65536;
// Listed strands per copying task in subsetOf; subsetByFraction also passes it to parallelFor as
// the grain of its id test.
constexpr std::size_t subsetGrain = 256;
// Source strands per task of subsetsOfAscending.
constexpr std::size_t sweepBlock = 512;

// Source and destination of one channel in a subset copy, looked up once per channel. A
// channel may be shorter than its strands or points: entries it does not cover read as its
// default.
struct ChannelCopy {
    // Points into the source set's array, so the source must stay unchanged while the copy runs.
    const float* from;
    uint64_t length;
    float fallback;
    // Address of the entry in the result's map; std::map keeps it valid while further channels are
    // inserted.
    StrandSet::Channel* entry;
    // Stays null until layOutSubset has allocated the values, which must happen before copyCovered
    // writes through it.
    float* to = nullptr;
};

// Creates the result's channel entries with their defaults but no values yet. Inserting into a map
// cannot be shared between threads, so this runs before the parallel allocation, which then only
// follows the stored entry pointers.
std::vector<ChannelCopy> subsetChannels(const StrandSet::ChannelMap& source,
                                        StrandSet::ChannelMap& result) {
    std::vector<ChannelCopy> copies;
    copies.reserve(source.size());
    for (const auto& [name, channel] : source) {
        StrandSet::Channel& entry = result[name];
        entry.defaultValue = channel.defaultValue;
        const std::vector<float>& values = channel.values.get();
        copies.push_back({values.data(), values.size(), channel.defaultValue, &entry});
    }
    return copies;
}

// Copies `count` values of `c` from `begin` to `out`, the default where the channel ends.
void copyCovered(const ChannelCopy& c, uint64_t begin, uint64_t count, uint64_t out) {
    // The comparison comes first because length - begin is unsigned and would wrap for a begin
    // past the end. With length 10, begin 8 and count 4, covered is 2: two values are copied and
    // two take the default. With begin 12, covered is 0 and all four take the default.
    const uint64_t covered = begin < c.length ? std::min(count, c.length - begin) : 0;
    std::copy(c.from + begin, c.from + begin + covered, c.to + out);
    std::fill(c.to + out + covered, c.to + out + count, c.fallback);
}

// Where a subset's strands go, every array allocated at its final size.
struct SubsetTarget {
    // Has one entry more than the subset has strands and is complete before any strand is copied,
    // since copyRun takes its output position from it.
    const uint64_t* offsets = nullptr;
    uint64_t* ids = nullptr;
    StrandRoot* roots = nullptr;
    Vec3f* points = nullptr;
    float* widths = nullptr; // null when the source has no width per point
    std::vector<ChannelCopy> strandCopies;
    std::vector<ChannelCopy> pointCopies;
};

// Lays out `result` as the subset of `indices` (uint64_t or uint32_t) of `set`: offsets, arrays
// and channels.
template <class Index>
SubsetTarget layOutSubset(const StrandSet& set, const std::vector<Index>& indices,
                          StrandSet& result) {
    // The indices are not checked, and one at or past the strand count would read beyond the
    // source offsets. On an empty list k is 0 and the point total is 0 too.
    SubsetTarget t;
    const std::size_t k = indices.size();
    const uint64_t* from = set.offsets.get().data();
    uint64_t* to = result.offsets.allocate(k + 1);
    // Turns the point counts of the listed strands into offsets. With source offsets {0, 3, 5, 9}
    // and indices {2, 0} the counts are 4 and 3, giving {0, 4, 7}.
    detail::writeRunningOffsets(
        to, k, [&](std::size_t j) { return from[indices[j] + 1] - from[indices[j]]; });
    t.offsets = to;
    // The last offset is the subset's point total, so the per-point arrays can be sized only after
    // the offsets are written.
    const uint64_t total = to[k];

    // A set without per-point widths gives a subset without widths.
    const bool copyWidths = set.widths.get().size() == set.pointCount();
    t.strandCopies = subsetChannels(set.strandChannels, result.strandChannels);
    t.pointCopies = subsetChannels(set.pointChannels, result.pointChannels);
    const std::size_t strandWise = t.strandCopies.size();
    // Payload of the arrays still to be allocated: per-strand data times k plus per-point data
    // times total. The offsets are left out because they exist already.
    const uint64_t bytes =
        k * (sizeof(uint64_t) + sizeof(StrandRoot) + strandWise * sizeof(float)) +
        total * (sizeof(Vec3f) + (copyWidths ? 1 : 0) * sizeof(float) +
                 t.pointCopies.size() * sizeof(float));
    // Task numbers 0 to 3 are the fixed arrays, then come the per-strand channels, then the
    // per-point ones. With 2 per-strand and 3 per-point channels there are 9 tasks: 4 and 5 are
    // per-strand, 6 to 8 per-point. A task sets only its own pointer, so tasks do not disturb one
    // another.
    detail::makeSideBySide(4 + strandWise + t.pointCopies.size(), bytes, [&](std::size_t a) {
        if (a == 0)
            t.ids = result.ids.allocate(k);
        else if (a == 1)
            t.roots = result.roots.allocate(k);
        else if (a == 2)
            t.points = result.points.allocate(total);
        else if (a == 3)
            t.widths = copyWidths ? result.widths.allocate(total) : nullptr;
        else if (a - 4 < strandWise)
            t.strandCopies[a - 4].to = t.strandCopies[a - 4].entry->values.allocate(k);
        else
            t.pointCopies[a - 4 - strandWise].to =
                t.pointCopies[a - 4 - strandWise].entry->values.allocate(total);
    });
    // Attachments are shared by pointer, not reduced to the listed strands.
    result.instances = set.instances;
    result.cards = set.cards;
    result.feathers = set.feathers;
    return t;
}

// The arrays a subset copies from.
struct SubsetSource {
    explicit SubsetSource(const StrandSet& set)
        : ids(set.ids.get().data()), roots(set.roots.get().data()),
          offsets(set.offsets.get().data()), points(set.points.get().data()),
          widths(set.widths.get().data()) {}

    const uint64_t* ids;
    const StrandRoot* roots;
    const uint64_t* offsets;
    const Vec3f* points;
    // Read only when the target has widths, which layOutSubset grants only if the source holds one
    // per point.
    const float* widths;
};

// Copies the source strands [s, s + strands) to the target's strands from j on, each array in
// one piece.
void copyRun(const SubsetSource& from, const SubsetTarget& t, uint64_t s, uint64_t strands,
             uint64_t j) {
    std::copy_n(from.ids + s, strands, t.ids + j);
    std::copy_n(from.roots + s, strands, t.roots + j);
    for (const ChannelCopy& c : t.strandCopies)
        copyCovered(c, s, strands, j);
    // Consecutive strands lie next to each other in the points array, so one range covers the
    // whole run. With offsets {0, 3, 5, 9}, s = 1 and strands = 2, begin is 3 and count is 6.
    const uint64_t begin = from.offsets[s];
    const uint64_t count = from.offsets[s + strands] - begin;
    const uint64_t out = t.offsets[j];
    std::copy_n(from.points + begin, count, t.points + out);
    if (t.widths != nullptr)
        std::copy_n(from.widths + begin, count, t.widths + out);
    // Per-point channels are addressed by point position, unlike the per-strand ones above, which
    // use the strand number.
    for (const ChannelCopy& c : t.pointCopies)
        copyCovered(c, begin, count, out);
}

// Copies the target's strands [j, end) from the listed source strands, consecutive ones as one
// run (one copy per array): up to 10 % faster than strand by strand on the random half of a
// million strands of 16 points.
template <class Index>
void copyListed(const SubsetSource& from, const std::vector<Index>& indices, const SubsetTarget& t,
                std::size_t j, std::size_t end) {
    while (j < end) {
        std::size_t last = j + 1;
        // Extends the run while the next index is exactly one higher. Indices {4, 5, 6, 9} give a
        // run of three strands and a run of one; a repeat such as {4, 4} ends the run, so the
        // strand is copied twice. Stopping at end keeps a task inside its own target range even if
        // the run goes on beyond it.
        while (last < end && indices[last] == indices[last - 1] + 1)
            ++last;
        copyRun(from, t, indices[j], last - j, j);
        j = last;
    }
}

// The layout must come first: it fixes where every strand goes, so the copying tasks can work in
// any order.
template <class Index>
StrandSet subsetOf(const StrandSet& set, const std::vector<Index>& indices) {
    StrandSet result;
    const SubsetTarget t = layOutSubset(set, indices, result);
    const SubsetSource from(set);
    const std::size_t k = indices.size();
    // Rounds the number of tasks up. For k = 600 there are 3, the last copying positions 512 to
    // 599; for an empty list there are none.
    parallelFor(0, (k + subsetGrain - 1) / subsetGrain, [&](std::size_t b) {
        copyListed(from, indices, t, b * subsetGrain, std::min(k, (b + 1) * subsetGrain));
    });
    return result;
}

// Gives the map's channels numbers, in name order, so that parallel tasks can pick them by index.
// The pointers hold as long as no channel is removed.
std::vector<StrandSet::Channel*> channelsOf(StrandSet::ChannelMap& channels) {
    std::vector<StrandSet::Channel*> list;
    list.reserve(channels.size());
    for (auto& entry : channels)
        list.push_back(&entry.second);
    return list;
}

// `to` becomes a private copy of `from`, per-point values laid out like `set`, but for the
// rewritten strands' values; a whole copy when the sizes disagree.
template <class T>
std::vector<T>& copyAllBut(detail::SharedArray<T>& to, const std::vector<T>& from,
                           const StrandSet& set, const std::vector<uint32_t>& rewritten,
                           std::mutex& mutex) {
    // The set's offsets can only describe an array with as many entries as the set has points;
    // otherwise strand ranges would not fit it. The test has to precede allocate, because for
    // points the set's point count is the size of the very array being replaced.
    if (from.size() != set.pointCount())
        return to.assignUniqueCopy(from);
    // The ranges of the rewritten strands get no values here, so the caller must write them before
    // anything reads them.
    T* values = to.allocate(from.size());
    copyUnlistedStrands(set.offsets.get().data(), set.strandCount(), rewritten, from.data(),
                        values);
    // allocate gave only a raw pointer; mutate supplies the vector that the caller writes through.
    return to.mutate(mutex);
}

} // namespace

uint64_t StrandSet::addStrand(uint64_t id, const std::vector<Vec3f>& strandPoints,
                              const std::vector<float>& strandWidths, const StrandRoot& root) {
    // Checked before the first change, so that a throw leaves the set as it was.
    if (!strandWidths.empty() && strandWidths.size() != strandPoints.size())
        throw std::invalid_argument("StrandSet::addStrand: widths must be empty or match points");
    invalidateCaches();
    std::vector<uint64_t>& idValues = ids.mutate(arrayMutex);
    std::vector<Vec3f>& pointValues = points.mutate(arrayMutex);
    std::vector<float>& widthValues = widths.mutate(arrayMutex);
    // Taken before the id is pushed, when the old strand count equals the new strand's index.
    const uint64_t index = idValues.size();
    idValues.push_back(id);
    roots.mutate(arrayMutex).push_back(root);
    pointValues.insert(pointValues.end(), strandPoints.begin(), strandPoints.end());
    if (strandWidths.empty())
        widthValues.insert(widthValues.end(), strandPoints.size(), 1.0f);
    else
        widthValues.insert(widthValues.end(), strandWidths.begin(), strandWidths.end());
    // Must follow the insertion of the points, as the new end offset is the grown point count: 5
    // points plus a strand of 3 gives 8. A strand without points repeats the previous offset.
    offsets.mutate(arrayMutex).push_back(pointValues.size());
    for (auto& entry : strandChannels)
        entry.second.values.mutate(arrayMutex).push_back(entry.second.defaultValue);
    for (auto& entry : pointChannels) {
        std::vector<float>& values = entry.second.values.mutate(arrayMutex);
        values.insert(values.end(), strandPoints.size(), entry.second.defaultValue);
    }
    return index;
}

void StrandSet::append(const StrandSet& other) {
    invalidateCaches();
    // Both counts are needed after the arrays have grown, as the shift for other's offsets and as
    // the old lengths of the channels, so they are read before the first append.
    const uint64_t oldStrands = strandCount();
    const uint64_t oldPoints = pointCount();
    ids.appendFrom(other.ids.get(), arrayMutex);
    roots.appendFrom(other.roots.get(), arrayMutex);
    points.appendFrom(other.points.get(), arrayMutex);
    widths.appendFrom(other.widths.get(), arrayMutex);

    std::vector<uint64_t>& offsetValues = offsets.mutate(arrayMutex);
    const std::vector<uint64_t>& otherOffsets = other.offsets.get();
    offsetValues.reserve(offsetValues.size() + otherOffsets.size() - 1);
    // Starts at 1 because other's leading 0 coincides with this set's last offset. With 5 old
    // points and other's offsets {0, 3, 7}, the entries 8 and 12 are added.
    for (std::size_t i = 1; i < otherOffsets.size(); ++i)
        offsetValues.push_back(oldPoints + otherOffsets[i]);

    // Per-point first: this set's per-strand channels still hold oldStrands values.
    const detail::ChannelFill fillOldPoints = [&](std::vector<float>& values, uint64_t start,
                                                  const std::string& name) {
        // For a per-point channel that only other has: the old points take this set's per-strand
        // channel of the same name, if there is one. The offsets already include the appended
        // strands, and oldStrands limits the fill to the earlier ones.
        detail::spreadStrandValues(values, start, offsets.get(), oldStrands, strandChannel(name));
    };
    const detail::ChannelFill fillAppendedPoints = [&](std::vector<float>& values, uint64_t start,
                                                       const std::string& name) {
        // The opposite case, a per-point channel that only this set has: the appended points,
        // beginning at start, take other's per-strand values where it has that name.
        detail::spreadStrandValues(values, start, other.offsets.get(), other.strandCount(),
                                   other.strandChannel(name));
    };
    detail::appendChannels(pointChannels, other.pointChannels, oldPoints, pointCount(),
                           fillOldPoints, fillAppendedPoints, arrayMutex);
    // The empty functions mean no filling from elsewhere: per-strand values missing on one side
    // stay at the default.
    detail::appendChannels(strandChannels, other.strandChannels, oldStrands, strandCount(), {}, {},
                           arrayMutex);
}

StrandSet StrandSet::subset(const std::vector<uint64_t>& indices) const {
    return subsetOf(*this, indices);
}

StrandSet StrandSet::subset32(const std::vector<uint32_t>& indices) const {
    return subsetOf(*this, indices);
}

std::vector<StrandSet>
StrandSet::subsetsOfAscending(std::span<const std::vector<uint32_t>> lists) const {
    // Both vectors get their full size up front, so each layout task writes its own elements and
    // the pointers kept in the targets are not upset by a reallocation.
    std::vector<StrandSet> results(lists.size());
    std::vector<SubsetTarget> targets(lists.size());
    // Side by side, so that the serial steps of one subset's layout overlap another's.
    parallelFor(0, lists.size(),
                [&](std::size_t k) { targets[k] = layOutSubset(*this, lists[k], results[k]); });
    // One sweep over the source: each block of strands goes to every list that holds some of
    // it, so the reads stay in order: the two random halves of a million strands of 16 points
    // copy about 1.3x faster so than one after the other.
    const SubsetSource from(*this);
    // Blocks count source strands here, not list positions as in subsetOf. For the list {10, 511,
    // 512, 900}, block 0 copies positions 0 and 1, and block 1 copies positions 2 and 3.
    parallelFor(0, (strandCount() + sweepBlock - 1) / sweepBlock, [&](std::size_t b) {
        for (std::size_t k = 0; k < lists.size(); ++k) {
            const std::vector<uint32_t>& list = lists[k];
            // Finds the first list position holding this strand or a later one, which needs
            // ascending order. One block's end is the next block's start, so no position is copied
            // twice or skipped, and a bound past the last strand gives the end of the list.
            const auto at = [&](uint64_t strand) {
                return static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), strand) -
                                                list.begin());
            };
            copyListed(from, list, targets[k], at(b * sweepBlock), at((b + 1) * sweepBlock));
        }
    });
    return results;
}

StrandSet StrandSet::subsetByFraction(float fraction) const {
    const uint64_t n = strandCount();
    const uint64_t* idValues = ids.get().data();
    // Bytes rather than std::vector<bool>, whose packed bits share memory between neighbours and
    // so cannot be written from several threads.
    std::vector<unsigned char> keep(n);
    parallelFor(
        0, n, [&](std::size_t i) { keep[i] = detail::keepStrand(idValues[i], fraction) ? 1 : 0; },
        subsetGrain);
    // Gathered serially, so the kept strands stay in their original order whatever order the tests
    // ran in.
    std::vector<uint64_t> kept;
    for (uint64_t i = 0; i < n; ++i)
        if (keep[i] != 0)
            kept.push_back(i);
    return subset(kept);
}

void StrandSet::resetTopology(const std::vector<uint64_t>& pointCounts, unsigned flags) {
    invalidateCaches();
    const std::size_t n = pointCounts.size();
    uint64_t* offsetValues = offsets.allocate(n + 1);
    // Point counts {3, 0, 2} become offsets {0, 3, 3, 5}, and the last entry is the point total
    // handed to resetArrays.
    detail::writeRunningOffsets(offsetValues, n, [&](std::size_t i) { return pointCounts[i]; });
    resetArrays(n, offsetValues[n], flags);
}

void StrandSet::resetUniform(uint64_t strands, uint64_t pointsPerStrand, unsigned flags) {
    invalidateCaches();
    const uint64_t entries = strands + 1;
    uint64_t* offsetValues = offsets.allocate(entries);
    // Every offset follows from its index alone, so chunks can be filled independently. There is
    // one entry more than strands: 4 strands of 8 points give 0, 8, 16, 24, 32. With 70000 entries
    // there are 2 chunks, the second cut off at 70000.
    parallelFor(0, (entries + offsetChunk - 1) / offsetChunk, [&](std::size_t c) {
        const uint64_t end = std::min<uint64_t>(entries, (c + 1) * offsetChunk);
        for (uint64_t i = c * offsetChunk; i < end; ++i)
            offsetValues[i] = i * pointsPerStrand;
    });
    resetArrays(strands, strands * pointsPerStrand, flags);
}

// Expects the caller to have dropped the caches and written the offsets. Existing channels survive
// with their names and defaults, while their values are refilled; the attachments are not touched.
void StrandSet::resetArrays(uint64_t strands, uint64_t pointTotal, unsigned flags) {
    const std::vector<Channel*> perStrand = channelsOf(strandChannels);
    const std::vector<Channel*> perPoint = channelsOf(pointChannels);
    const uint64_t bytes =
        strands * (sizeof(uint64_t) + sizeof(StrandRoot) + perStrand.size() * sizeof(float)) +
        pointTotal * (sizeof(Vec3f) + sizeof(float) + perPoint.size() * sizeof(float));
    detail::makeSideBySide(4 + perStrand.size() + perPoint.size(), bytes, [&](std::size_t a) {
        if (a == 0) {
            ids.assignFilled(strands, 0);
        } else if (a == 1) {
            roots.assignFilled(strands, StrandRoot{});
        } else if (a == 2) {
            points.assignFilled(pointTotal, Vec3f{}, (flags & keepPointsUninitialised) != 0);
        } else if (a == 3) {
            widths.assignFilled(pointTotal, 1.0f, (flags & keepWidthsUninitialised) != 0);
        } else {
            // Numbers from 4 on go through the per-strand channels first, then the per-point ones,
            // matching the task count passed above.
            const bool strandWise = a - 4 < perStrand.size();
            Channel& channel = strandWise ? *perStrand[a - 4] : *perPoint[a - 4 - perStrand.size()];
            channel.values.assignFilled(strandWise ? strands : pointTotal, channel.defaultValue);
        }
    });
}

// Contents do not change, so the cached bounds can stay. Channels get no extra capacity.
void StrandSet::reserve(uint64_t strands, uint64_t pointCapacity) {
    ids.mutate(arrayMutex).reserve(strands);
    roots.mutate(arrayMutex).reserve(strands);
    offsets.mutate(arrayMutex).reserve(strands + 1);
    points.mutate(arrayMutex).reserve(pointCapacity);
    widths.mutate(arrayMutex).reserve(pointCapacity);
}

void StrandSet::clear() {
    invalidateCaches();
    ids.reset();
    roots.reset();
    points.reset();
    widths.reset();
    // Even an empty set needs the single offset 0: there is always one offset more than strands,
    // and addStrand relies on it as the start of the first strand.
    offsets.reset().push_back(0);
    // Only the values go; the map entries remain, so strands added later get these channels'
    // defaults again.
    for (auto& entry : strandChannels)
        entry.second.values.reset();
    for (auto& entry : pointChannels)
        entry.second.values.reset();
    instances.reset();
    cards.clear();
    feathers.clear();
}

// Both caches are dropped because other may lose its points as well. The offsets are not adjusted,
// so the caller must see that they fit the points received.
std::vector<Vec3f>& StrandSet::takePoints(StrandSet& other) {
    invalidateCaches();
    other.invalidateCaches();
    return points.takeFrom(other.points);
}

// Bounds are computed from offsets and points only, so no cache needs dropping when widths change.
std::vector<float>& StrandSet::takeWidths(StrandSet& other) {
    return widths.takeFrom(other.widths);
}

std::vector<Vec3f>& StrandSet::copyPointsFrom(const StrandSet& other) {
    invalidateCaches();
    return points.assignUniqueCopy(other.points.get());
}

std::vector<float>& StrandSet::copyWidthsFrom(const StrandSet& other) {
    return widths.assignUniqueCopy(other.widths.get());
}

// The strand ranges come from this set's own offsets and point count, so its topology must be in
// place before the call.
std::vector<Vec3f>& StrandSet::copyPointsFrom(const StrandSet& other,
                                              const std::vector<uint32_t>& rewritten) {
    invalidateCaches();
    return copyAllBut(points, other.points.get(), *this, rewritten, arrayMutex);
}

std::vector<float>& StrandSet::copyWidthsFrom(const StrandSet& other,
                                              const std::vector<uint32_t>& rewritten) {
    return copyAllBut(widths, other.widths.get(), *this, rewritten, arrayMutex);
}

void StrandSet::sharePointsFrom(const StrandSet& other) {
    // Sharing with itself would change nothing, so the handle and the cache are left alone.
    if (&other == this)
        return;
    points = other.points;
    // The cache is copied, not dropped: equal points under equal offsets have equal bounds, which
    // saves computing them again.
    copyExtentCacheFrom(other);
}

namespace detail {

bool keepStrand(uint64_t id, float fraction) {
    // Scrambles the id with arithmetic that wraps modulo 2^64, so that neighbouring ids get
    // unrelated values. Nothing but the id enters, which makes the choice repeatable and
    // independent of a strand's position.
    uint64_t z = id + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The top 24 bits fit a float exactly, so u runs from 0 to just below 1 without rounding up to
    // 1. A strand with u = 0.25 stays at fraction 0.3 but not at 0.25, since the comparison is
    // strict; that also makes fraction 0 keep nothing.
    const float u = static_cast<float>(z >> 40) * 0x1p-24f;
    return fraction > u;
}

void spreadStrandValues(std::vector<float>& values, uint64_t start,
                        const std::vector<uint64_t>& offsets, uint64_t strandCount,
                        const std::vector<float>* strandValues) {
    if (strandValues == nullptr || strandValues->size() != strandCount ||
        offsets.size() < strandCount + 1)
        return;
    // Subtracting the first offset makes the positions relative to start. With start 5, offsets
    // {0, 3, 7} and strand values {2, 9}, entries 5 to 7 become 2 and entries 8 to 11 become 9.
    // The values must already reach that far, as nothing is resized here.
    const uint64_t base = offsets[0];
    for (uint64_t i = 0; i < strandCount; ++i)
        std::fill(values.begin() + static_cast<std::ptrdiff_t>(start + offsets[i] - base),
                  values.begin() + static_cast<std::ptrdiff_t>(start + offsets[i + 1] - base),
                  (*strandValues)[i]);
}

void appendChannels(StrandSet::ChannelMap& destination, const StrandSet::ChannelMap& source,
                    uint64_t oldCount, uint64_t newCount, const ChannelFill& fillNew,
                    const ChannelFill& fillMissing, std::mutex& arrayMutex) {
    for (auto& [name, channel] : destination) {
        const auto match = source.find(name);
        if (match != source.end()) {
            // On a shared name the destination keeps its own default, and source's values follow
            // directly after the existing ones.
            channel.values.appendFrom(match->second.values.get(), arrayMutex);
            continue;
        }
        std::vector<float>& values = channel.values.mutate(arrayMutex);
        // Remembered before the resize, as it marks where the added defaults begin and hence where
        // fillMissing starts.
        const uint64_t previousLength = values.size();
        values.resize(newCount, channel.defaultValue);
        if (fillMissing)
            fillMissing(values, previousLength, name);
    }
    // Must come after the loop above: a channel created here would otherwise be found there as a
    // match and receive source's values a second time.
    for (const auto& [name, channel] : source) {
        if (destination.count(name) != 0)
            continue;
        StrandSet::Channel& entry = destination[name];
        entry.defaultValue = channel.defaultValue;
        std::vector<float>& values = entry.values.mutate(arrayMutex);
        values.reserve(newCount);
        // The old entries come first, so that source's values land behind them: with oldCount 5
        // and 3 source values the channel ends up with 8. fillNew may then replace the defaults,
        // before the source values are added.
        values.assign(oldCount, channel.defaultValue);
        if (fillNew)
            fillNew(values, 0, name);
        const std::vector<float>& appended = channel.values.get();
        values.insert(values.end(), appended.begin(), appended.end());
    }
}

} // namespace detail

} // namespace velloran
