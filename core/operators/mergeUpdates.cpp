/*
 * Brings an earlier join of a and b up to date without joining again; in that result a's strands
 * and points come first and b's follow. Two independent checks compare bit patterns: layoutMatches
 * the shape of one side, groupIdsKept the ids that b's depend on. mergeValuesOnly uses the second
 * check, then copies previous and overwrites the value ranges that differ. It compares no strand
 * ids, roots or point ranges itself, so its caller must already know that these still match.
 */
#include "operators/mergeUpdates.h"

#include "operators/separateGroupIds.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace velloran {

namespace {

constexpr const char* groupChannels[] = {"clumpId", "braidId", "featherId"};

// Compares bits, not numbers: a NaN equals an identical NaN, while 0 and -0 differ. The count test
// keeps memcmp away from the null data pointers of empty arrays.
template <class T>
bool sameBytes(const T* x, const T* y, std::size_t count) {
    return count == 0 || std::memcmp(x, y, count * sizeof(T)) == 0;
}

// Whether x's channel equals previous's leading values bit for bit, at the listed strands or at
// all; previous must have it.
bool sameLeadingValues(const StrandSet& x, const StrandSet& previous, const std::string& name,
                       const std::vector<uint32_t>* listed) {
    // x must have the channel, as ours is dereferenced untested; callers check that first. A
    // channel that previous lacks, or holds with fewer values, gives false.
    const std::vector<float>* ours = x.strandChannel(name);
    const std::vector<float>* theirs = previous.strandChannel(name);
    if (!theirs || theirs->size() < ours->size())
        return false;
    if (!listed)
        return sameBytes(ours->data(), theirs->data(), ours->size());
    // An index beyond x's strands gives false, not a read past the end; the size test above makes
    // the same bound hold for theirs.
    return std::all_of(listed->begin(), listed->end(), [&](uint32_t i) {
        return i < ours->size() && sameBytes(ours->data() + i, theirs->data() + i, 1);
    });
}

// One-way test: previous may hold further channels. channelLayoutMatches compares the name lists
// as well to rule that out.
bool channelsPresentIn(const StrandSet::ChannelMap& ours, const StrandSet& previous,
                       bool perPoint) {
    return std::all_of(ours.begin(), ours.end(), [&](const auto& entry) {
        const std::string& name = entry.first;
        if (!(perPoint ? previous.pointChannel(name) : previous.strandChannel(name)))
            return false;
        const float theirs =
            perPoint ? previous.pointChannelDefault(name) : previous.strandChannelDefault(name);
        return sameBytes(&entry.second.defaultValue, &theirs, 1);
    });
}

// x has exactly previous's channel names, each with the same default.
bool channelLayoutMatches(const StrandSet& x, const StrandSet& previous) {
    return x.strandChannelNames() == previous.strandChannelNames() &&
           x.pointChannelNames() == previous.pointChannelNames() &&
           channelsPresentIn(x.strandChannels, previous, false) &&
           channelsPresentIn(x.pointChannels, previous, true);
}

// Without one width per point, a side's widths could not be placed in previous by point offset.
bool hasWidthPerPoint(const StrandSet& s) { return s.widths.get().size() == s.pointCount(); }

// Copies `values` into target's channel at `first` when they differ there, making the
// channel private only then.
void copyWhereDifferent(const std::vector<float>& values, const std::vector<float>& current,
                        uint64_t first, const std::function<std::vector<float>*()>& writable) {
    // A range that does not fit is left unwritten: 4 values at first 10 need 14 entries, so a
    // current of 12 is skipped. Comparing with previous's array is enough because the two sides
    // write separate ranges of the copy.
    if (values.empty() || first + values.size() > current.size() ||
        sameBytes(values.data(), current.data() + first, values.size()))
        return;
    std::vector<float>* out = writable();
    std::copy(values.begin(), values.end(), out->begin() + static_cast<std::ptrdiff_t>(first));
}

void writeSideValues(const StrandSet& x, uint64_t firstStrand, uint64_t firstPoint,
                     const StrandSet& previous, StrandSet& updated) {
    copyWhereDifferent(x.widths.get(), previous.widths.get(), firstPoint,
                       [&] { return &updated.widths.mutate(updated.arrayMutex); });
    // Walks previous's map while the writes go to updated, so making a channel private cannot
    // disturb the iteration.
    for (const auto& [name, channel] : previous.strandChannels)
        if (const std::vector<float>* values = x.strandChannel(name))
            copyWhereDifferent(*values, channel.values.get(), firstStrand,
                               [&] { return updated.mutableStrandChannel(name); });
    for (const auto& [name, channel] : previous.pointChannels)
        if (const std::vector<float>* values = x.pointChannel(name))
            copyWhereDifferent(*values, channel.values.get(), firstPoint,
                               [&] { return updated.mutablePointChannel(name); });
}

} // namespace

bool layoutMatches(const StrandSet& x, const StrandSet& previous, uint64_t firstStrand,
                   uint64_t firstPoint, bool groupIds) {
    const uint64_t count = x.strandCount();
    // Must come before the comparisons below, which read count entries of previous from
    // firstStrand on.
    if (previous.strandCount() < firstStrand + count)
        return false;
    if ((x.instances && !x.instances->specs.empty()) || !x.cards.empty() || !x.feathers.empty())
        return false;
    // An empty x fits anywhere within previous; its channels are not compared.
    if (count == 0)
        return true;
    const std::vector<uint64_t>& offsets = x.offsets.get();
    const std::vector<uint64_t>& theirs = previous.offsets.get();
    if (!sameBytes(x.ids.get().data(), previous.ids.get().data() + firstStrand, count) ||
        !sameBytes(x.roots.get().data(), previous.roots.get().data() + firstStrand, count))
        return false;
    // Includes the end offset, so the last strand's point count is checked too. With firstPoint
    // 100, previous's 100, 104, 109 match x's 0, 4, 9.
    for (uint64_t i = 0; i <= count; ++i)
        if (theirs[firstStrand + i] - firstPoint != offsets[i])
            return false;
    if (!channelsPresentIn(x.strandChannels, previous, false) ||
        !channelsPresentIn(x.pointChannels, previous, true))
        return false;
    // These values are compared from previous's strand 0 whatever firstStrand is, so the flag
    // suits the side that lies first.
    if (groupIds)
        for (const char* name : {"clumpId", "braidId", "featherId", "_preview"})
            if (x.strandChannel(name) && !sameLeadingValues(x, previous, name, nullptr))
                return false;
    return true;
}

bool groupIdsKept(const StrandSet& a, const StrandSet& b, const StrandSet& previous,
                  const std::vector<uint32_t>* listed) {
    bool anyMoved = false;
    for (const char* name : groupChannels) {
        // A channel that only one side has needs no separation between the sides, so a change in
        // it does no harm here.
        if (!a.strandChannel(name) || !b.strandChannel(name))
            continue;
        anyMoved = true;
        if (!sameLeadingValues(a, previous, name, listed))
            return false;
    }
    // "_preview" matters only once a and b share at least one group channel.
    return !anyMoved || !a.strandChannel("_preview") ||
           sameLeadingValues(a, previous, "_preview", listed);
}

std::shared_ptr<const StrandSet> mergeValuesOnly(const StrandSet& a, const StrandSet& b,
                                                 const StrandSet& previous, bool aChanged,
                                                 bool bChanged) {
    if (!hasWidthPerPoint(a) || !hasWidthPerPoint(b) || !hasWidthPerPoint(previous))
        return nullptr;
    if ((aChanged && !channelLayoutMatches(a, previous)) ||
        (bChanged && !channelLayoutMatches(b, previous)))
        return nullptr;
    // b's ids in previous were moved according to a's. If those changed, b's part would be
    // outdated even where b itself did not change.
    if (aChanged && !groupIdsKept(a, b, previous, nullptr))
        return nullptr;
    // The ids are moved in a copy, since b is const and previous holds b's ids in their moved
    // form; comparing unmoved ids would overwrite them.
    StrandSet bMoved(b);
    if (bChanged)
        separateGroupIds(a, bMoved);
    // Starts as previous, so a side whose flag is false keeps its old values.
    auto updated = std::make_shared<StrandSet>(previous);
    if (aChanged)
        writeSideValues(a, 0, 0, previous, *updated);
    if (bChanged)
        writeSideValues(bMoved, a.strandCount(), a.pointCount(), previous, *updated);
    return updated;
}

} // namespace velloran
