/*
 * Finds the strands that differ between two sets by comparing raw bytes, or reports that this
 * cannot be told. The layouts must match first, so that a strand index and its offset range
 * address the same elements in both sets. Value arrays the sets do not share are then listed and
 * scanned in blocks, and the blocks' results are joined. attributesOnlyChange uses the same layout
 * test but scans no channel values or widths.
 */
#include "graph/strandChangesBetween.h"

#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <cstring>
#include <vector>

namespace velloran {

namespace {

// Strands per block: a block of equal arrays costs one byte comparison per array.
constexpr uint64_t blockStrands = 4096;

// The address test settles shared arrays without reading them. Empty arrays are handled before
// memcmp, which needs valid pointers even for a length of 0.
template <class T>
bool sameOrEqual(const detail::SharedArray<T>& a, const detail::SharedArray<T>& b) {
    const std::vector<T>& x = a.get();
    const std::vector<T>& y = b.get();
    return &x == &y || (x.size() == y.size() &&
                        (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0));
}

// Walks both maps in step. Equal sizes and equal names at each position are what later lets
// addDistinctChannels pair channels by position alone.
bool sameChannelLayout(const StrandSet::ChannelMap& a, const StrandSet::ChannelMap& b) {
    if (a.size() != b.size())
        return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (x->first != y->first || !(x->second.defaultValue == y->second.defaultValue))
            return false;
    return true;
}

// Widths count as present only with exactly one per point; an array of another length is treated
// as absent and is not scanned.
bool widthsPerPoint(const StrandSet& s) { return s.widths.get().size() == s.pointCount(); }

// Counts, attachments, channel names and defaults, width presence, offsets, ids and roots.
bool sameLayout(const StrandSet& a, const StrandSet& b) {
    return a.strandCount() == b.strandCount() && a.pointCount() == b.pointCount() &&
           a.instances == b.instances && a.cards == b.cards && a.feathers == b.feathers &&
           widthsPerPoint(a) == widthsPerPoint(b) &&
           sameChannelLayout(a.strandChannels, b.strandChannels) &&
           sameChannelLayout(a.pointChannels, b.pointChannels) &&
           sameOrEqual(a.offsets, b.offsets) && sameOrEqual(a.ids, b.ids) &&
           sameOrEqual(a.roots, b.roots);
}

// Two arrays of one element type seen as bytes, so that a single scan handles points, widths and
// channels alike. The pointers are borrowed, so both strand sets must outlive the scan. perPoint
// tells whether elements are reached through the offsets or by strand index.
struct ComparedArray {
    const unsigned char* older;
    const unsigned char* newer;
    std::size_t elementBytes;
    bool perPoint;
};

// False when the two arrays cannot be compared element for element (a malformed set).
template <class T>
bool addIfDistinct(std::vector<ComparedArray>& arrays, const std::vector<T>& older,
                   const std::vector<T>& newer, bool perPoint) {
    // A shared array cannot differ, so leaving it out spares the scan a full comparison.
    if (&older == &newer || older.empty())
        return true;
    if (older.size() != newer.size())
        return false;
    arrays.push_back(ComparedArray{reinterpret_cast<const unsigned char*>(older.data()),
                                   reinterpret_cast<const unsigned char*>(newer.data()), sizeof(T),
                                   perPoint});
    return true;
}

// Only the older map's end is tested, so sameChannelLayout must have accepted the two maps before
// this runs.
bool addDistinctChannels(std::vector<ComparedArray>& arrays, const StrandSet::ChannelMap& older,
                         const StrandSet::ChannelMap& newer, bool perPoint) {
    for (auto x = older.begin(), y = newer.begin(); x != older.end(); ++x, ++y)
        if (!addIfDistinct(arrays, x->second.values.get(), y->second.values.get(), perPoint))
            return false;
    return true;
}

// Bundles the scan's inputs behind one pointer, as parallelRange hands a plain function a context.
// A block writes only its own entry of changedPerBlock, so the threads need no lock. The older
// set's offsets serve both sets because sameLayout found them equal.
struct BlockScan {
    const std::vector<ComparedArray>* arrays;
    const uint64_t* offsets;
    uint64_t strandCount;
    std::vector<std::vector<uint32_t>>* changedPerBlock;
};

// Compares elements first up to but not including last. As bytes are compared, a float going from
// 0.0 to -0.0 counts as a change, while a NaN with the same bits does not.
bool rangeDiffers(const ComparedArray& a, uint64_t first, uint64_t last) {
    const std::size_t begin = first * a.elementBytes;
    return std::memcmp(a.older + begin, a.newer + begin, (last - first) * a.elementBytes) != 0;
}

bool strandsDiffer(const BlockScan& scan, uint64_t first, uint64_t last) {
    for (const ComparedArray& a : *scan.arrays) {
        // With offsets 0, 4, 9, strand 1 covers points 4 to 8. The end is read from offsets[last],
        // so there must be one more offset than strands.
        const bool differs = a.perPoint ? rangeDiffers(a, scan.offsets[first], scan.offsets[last])
                                        : rangeDiffers(a, first, last);
        if (differs)
            return true;
    }
    return false;
}

void scanBlocks(const void* context, std::size_t begin, std::size_t end) {
    const BlockScan& scan = *static_cast<const BlockScan*>(context);
    for (std::size_t block = begin; block < end; ++block) {
        const uint64_t first = block * blockStrands;
        // The last block may be short: 5000 strands give the ranges 0 to 4095 and 4096 to 4999.
        const uint64_t last = std::min(first + blockStrands, scan.strandCount);
        // An equal block is done after this one test; only a block with a difference is compared
        // again strand by strand.
        if (!strandsDiffer(scan, first, last))
            continue;
        std::vector<uint32_t>& changed = (*scan.changedPerBlock)[block];
        changed.reserve(last - first);
        for (uint64_t i = first; i < last; ++i)
            if (strandsDiffer(scan, i, i + 1))
                changed.push_back(static_cast<uint32_t>(i));
    }
}

} // namespace

std::shared_ptr<const StrandChanges> strandChangesBetween(const PortValue& older,
                                                          const PortValue& newer) {
    const auto a = sharedInput<StrandSet>(older);
    const auto b = sharedInput<StrandSet>(newer);
    if (!a || !b)
        return nullptr;
    if (a == b)
        return noStrandChanges();
    // A set whose widths appeared or went away changed every width: unknown, not "unchanged".
    if (!sameLayout(*a, *b))
        return nullptr;

    std::vector<ComparedArray> arrays;
    const bool comparable =
        addIfDistinct(arrays, a->points.get(), b->points.get(), true) &&
        (!widthsPerPoint(*a) || addIfDistinct(arrays, a->widths.get(), b->widths.get(), true)) &&
        addDistinctChannels(arrays, a->strandChannels, b->strandChannels, false) &&
        addDistinctChannels(arrays, a->pointChannels, b->pointChannels, true);
    if (!comparable)
        return nullptr;

    const uint64_t strands = a->strandCount();
    // With every array shared, the answer is known to be no change, which an empty list says and
    // null would not.
    if (arrays.empty() || strands == 0)
        return std::make_shared<const StrandChanges>(std::vector<uint32_t>{});
    // Rounds up: 4096 strands make one block, 4097 make two.
    const uint64_t blocks = (strands + blockStrands - 1) / blockStrands;
    std::vector<std::vector<uint32_t>> changedPerBlock(blocks);
    const BlockScan scan{&arrays, a->offsets.get().data(), strands, &changedPerBlock};
    if (blocks == 1)
        scanBlocks(&scan, 0, 1);
    else
        detail::parallelRange(0, blocks, 1, scanBlocks, &scan);

    std::size_t total = 0;
    // Blocks cover ascending strand ranges, so joining them by block number gives ascending
    // indices whichever thread finished first.
    for (const auto& list : changedPerBlock)
        total += list.size();
    std::vector<uint32_t> changed;
    changed.reserve(total);
    for (const auto& list : changedPerBlock)
        changed.insert(changed.end(), list.begin(), list.end());
    return std::make_shared<const StrandChanges>(std::move(changed));
}

bool attributesOnlyChange(const PortValue& older, const PortValue& newer) {
    const auto a = sharedInput<StrandSet>(older);
    const auto b = sharedInput<StrandSet>(newer);
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    // Points are compared by address only, so an equal copy in another array gives false. Testing
    // this first also avoids the layout comparison when the points were replaced.
    return &a->points.get() == &b->points.get() && sameLayout(*a, *b);
}

} // namespace velloran
