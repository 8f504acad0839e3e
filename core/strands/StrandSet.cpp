/*
 * Implements a set of strands whose points lie end to end in one array, with offsets marking where
 * each strand starts and named float channels per strand or per point. Reads go through get(),
 * while writes go through mutate or the copying helpers, which work with shared arrays and the
 * set's array mutex. Copies and moves carry the cached extents along, and mutablePoints and
 * mutableStrandPoints drop them before handing out access. The loops rely on the size rules that
 * validate spells out, above all one more offset than there are strands.
 */
#include "strands/StrandSet.h"

#include "strands/InstanceSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The result points into the map itself, so it is no longer usable once that channel is erased.
const StrandSet::Channel* findChannel(const StrandSet::ChannelMap& channels,
                                      const std::string& name) {
    const auto it = channels.find(name);
    return it == channels.end() ? nullptr : &it->second;
}

std::vector<std::string> channelNames(const StrandSet::ChannelMap& channels) {
    std::vector<std::string> names;
    names.reserve(channels.size());
    for (const auto& entry : channels)
        names.push_back(entry.first);
    return names;
}

// Names go into the hash with the values, so renaming a channel feeds different input. Channels
// are taken in the map's iteration order, and their default values are not included.
uint64_t hashChannels(uint64_t h, const StrandSet::ChannelMap& channels) {
    for (const auto& [name, channel] : channels) {
        h = hashRawBytes(h, name.data(), name.size());
        for (const float value : channel.values.get())
            h = hashCombine(h, value);
    }
    return h;
}

template <class T>
void visitArray(const detail::SharedArray<T>& array,
                const std::function<void(const void*, uint64_t)>& visitor) {
    // Empty arrays are passed over, so the visitor is not called with a size of zero. The size it
    // gets is in bytes, not elements.
    const std::vector<T>& values = array.get();
    if (!values.empty())
        visitor(values.data(), static_cast<uint64_t>(values.size() * sizeof(T)));
}

// An unknown name gives null and does not create the channel, unlike addChannel.
std::vector<float>* mutableChannel(StrandSet::ChannelMap& channels, const std::string& name,
                                   std::mutex& arrayMutex) {
    const auto it = channels.find(name);
    return it == channels.end() ? nullptr : &it->second.values.mutate(arrayMutex);
}

std::vector<float>& addChannel(StrandSet::ChannelMap& channels, const std::string& name,
                               float defaultValue, uint64_t count, std::mutex& arrayMutex) {
    // Creates the channel or takes over one of the same name, whose default and values are then
    // replaced.
    StrandSet::Channel& channel = channels[name];
    channel.defaultValue = defaultValue;
    channel.values.assignFilled(count, defaultValue);
    return channel.values.mutate(arrayMutex); // already private: no lock, no copy
}

std::vector<float>* copyChannel(StrandSet::ChannelMap& channels, const std::string& name,
                                const StrandSet::ChannelMap& source, uint64_t count) {
    const StrandSet::Channel* from = findChannel(source, name);
    // Values sized for another strand or point count cannot be matched to this set by index. Null
    // is returned before the destination map is touched, so a channel of that name already there
    // stays as it was.
    if (from == nullptr || from->values.get().size() != count)
        return nullptr;
    const float defaultValue = from->defaultValue;
    StrandSet::Channel& channel = channels[name];
    channel.defaultValue = defaultValue;
    return &channel.values.assignUniqueCopy(from->values.get());
}

} // namespace

// Even an empty set holds the single offset 0, because offsets has one entry more than there are
// strands and validate reads o[0].
StrandSet::StrandSet() { offsets.mutate(arrayMutex).push_back(0); }

StrandSet::StrandSet(const StrandSet& other)
    : ids(other.ids), roots(other.roots), offsets(other.offsets), points(other.points),
      widths(other.widths), strandChannels(other.strandChannels),
      pointChannels(other.pointChannels), instances(other.instances), cards(other.cards),
      feathers(other.feathers) {
    // The points are the same, so extents already computed for the source hold for the copy too.
    copyExtentCacheFrom(other);
}

StrandSet::StrandSet(StrandSet&& other) noexcept
    : ids(std::move(other.ids)), roots(std::move(other.roots)), offsets(std::move(other.offsets)),
      points(std::move(other.points)), widths(std::move(other.widths)),
      strandChannels(std::move(other.strandChannels)),
      pointChannels(std::move(other.pointChannels)), instances(std::move(other.instances)),
      cards(std::move(other.cards)), feathers(std::move(other.feathers)) {
    // Has to run before the source's caches are invalidated on the next line, or there would be
    // nothing left to take over.
    copyExtentCacheFrom(other);
    other.invalidateCaches();
    // A moved-from container is valid but its contents are unspecified, so the maps are emptied
    // explicitly.
    other.strandChannels.clear();
    other.pointChannels.clear();
    // Puts back the single 0 that an empty set needs. This counts on the move having left the
    // source's offsets empty.
    other.offsets.mutate(other.arrayMutex).push_back(0);
}

StrandSet& StrandSet::operator=(const StrandSet& other) {
    if (this == &other)
        return *this;
    ids = other.ids;
    roots = other.roots;
    offsets = other.offsets;
    points = other.points;
    widths = other.widths;
    strandChannels = other.strandChannels;
    pointChannels = other.pointChannels;
    instances = other.instances;
    cards = other.cards;
    feathers = other.feathers;
    copyExtentCacheFrom(other);
    return *this;
}

StrandSet& StrandSet::operator=(StrandSet&& other) noexcept {
    // Without this test a self-move would reach the clearing steps below and empty the set.
    if (this == &other)
        return *this;
    ids = std::move(other.ids);
    roots = std::move(other.roots);
    offsets = std::move(other.offsets);
    points = std::move(other.points);
    widths = std::move(other.widths);
    strandChannels = std::move(other.strandChannels);
    pointChannels = std::move(other.pointChannels);
    instances = std::move(other.instances);
    cards = std::move(other.cards);
    feathers = std::move(other.feathers);
    copyExtentCacheFrom(other);
    // From here on the source is turned into an empty set; its extents were taken over just above,
    // so the order of these two calls matters.
    other.invalidateCaches();
    other.strandChannels.clear();
    other.pointChannels.clear();
    other.instances.reset();
    other.cards.clear();
    other.feathers.clear();
    other.offsets.mutate(other.arrayMutex).push_back(0);
    return *this;
}

StrandSet::~StrandSet() = default;

// Returns the point count shared by all strands, or 0 when they differ or there are none. Offsets
// 0, 4, 8, 12 give 4, while 0, 4, 8, 11 give 0. Strands that all have no points also give 0.
uint64_t StrandSet::uniformPointCount() const {
    const uint64_t n = strandCount();
    if (n == 0)
        return 0;
    const uint64_t* o = offsets.get().data();
    const uint64_t d = o[1] - o[0];
    // Blocks on the pool: read on one thread, the million offsets of a cached Clump held 0.8 % of
    // it at 2 threads while the other waited, a share that grows with the threads.
    constexpr uint64_t block = 65536;
    // The division rounds up, so 65537 strands make two blocks. Bytes are used because
    // std::vector<bool> packs its flags, and blocks on different threads would then write to the
    // same memory.
    std::vector<uint8_t> differs((n + block - 1) / block, 0);
    parallelFor(0, differs.size(), [&](std::size_t b) {
        const uint64_t end = std::min(n, (b + 1) * block);
        for (uint64_t i = b * block; i < end; ++i)
            if (o[i + 1] - o[i] != d) {
                // Each block writes just its own element, so no lock is needed. The return ends
                // this block alone; others still run to their own first difference.
                differs[b] = 1;
                return;
            }
    });
    return std::find(differs.begin(), differs.end(), 1) == differs.end() ? d : 0;
}

uint64_t StrandSet::maxPointCount() const {
    const std::vector<uint64_t>& o = offsets.get();
    uint64_t largest = 0;
    for (uint64_t i = 0; i < strandCount(); ++i)
        largest = std::max(largest, o[i + 1] - o[i]);
    return largest;
}

const std::vector<float>* StrandSet::strandChannel(const std::string& name) const {
    const Channel* channel = findChannel(strandChannels, name);
    return channel ? &channel->values.get() : nullptr;
}

const std::vector<float>* StrandSet::pointChannel(const std::string& name) const {
    const Channel* channel = findChannel(pointChannels, name);
    return channel ? &channel->values.get() : nullptr;
}

// A missing channel reads as 0, the same as a channel whose default is 0; strandChannel returning
// null tells them apart.
float StrandSet::strandChannelDefault(const std::string& name) const {
    const Channel* channel = findChannel(strandChannels, name);
    return channel ? channel->defaultValue : 0.0f;
}

float StrandSet::pointChannelDefault(const std::string& name) const {
    const Channel* channel = findChannel(pointChannels, name);
    return channel ? channel->defaultValue : 0.0f;
}

std::vector<std::string> StrandSet::strandChannelNames() const {
    return channelNames(strandChannels);
}

std::vector<std::string> StrandSet::pointChannelNames() const {
    return channelNames(pointChannels);
}

uint64_t StrandSet::contentHash() const {
    const uint64_t n = strandCount();
    const std::vector<uint64_t>& o = offsets.get();
    const std::vector<StrandRoot>& r = roots.get();
    // Starting from the strand count and adding the end offsets below makes the division into
    // strands part of the hash, not just the flat point data.
    uint64_t h = hashMix(n);
    for (uint64_t i = 0; i < n; ++i) {
        h = hashCombine(h, ids.get()[i]);
        h = hashCombine(h, o[i + 1]);
        // Widened through a signed type first, so face -1 becomes the 64-bit pattern of all ones.
        h = hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(r[i].face)));
        h = hashCombine(h, r[i].u);
        h = hashCombine(h, r[i].v);
    }
    for (const Vec3f& p : points.get()) {
        h = hashCombine(h, p.x);
        h = hashCombine(h, p.y);
        h = hashCombine(h, p.z);
    }
    for (const float w : widths.get())
        h = hashCombine(h, w);
    h = hashChannels(h, strandChannels);
    h = hashChannels(h, pointChannels);
    // Without instances nothing is mixed in, so the hash is then that of the strand data alone.
    if (instances)
        h = hashCombine(h, instances->hash());
    return h;
}

// Stops at the first rule that fails and describes it in `why`, which may be null and is left
// untouched on success. The offsets' size is tested first because the later checks index o[0] to
// o[n].
bool StrandSet::validate(std::string* why) const {
    const auto fail = [why](std::string message) {
        if (why != nullptr)
            *why = std::move(message);
        return false;
    };
    const uint64_t n = strandCount();
    const uint64_t m = pointCount();
    const std::vector<uint64_t>& o = offsets.get();
    if (o.size() != n + 1)
        return fail("offsets size must be strandCount + 1");
    if (roots.get().size() != n)
        return fail("roots size must equal strandCount");
    if (o[0] != 0)
        return fail("offsets must start at 0");
    if (o[n] != m)
        return fail("last offset must equal pointCount");
    // Equal neighbours pass, so a strand may have no points. Together with a first offset of 0 and
    // a last one of m, this keeps each strand's range inside the point array.
    for (uint64_t i = 0; i < n; ++i)
        if (o[i + 1] < o[i])
            return fail("offsets must be non-decreasing");
    if (widths.get().size() != m)
        return fail("widths size must equal pointCount");
    for (const auto& [name, channel] : strandChannels)
        if (channel.values.get().size() != n)
            return fail("strand channel '" + name + "' has wrong size");
    for (const auto& [name, channel] : pointChannels)
        if (channel.values.get().size() != m)
            return fail("point channel '" + name + "' has wrong size");
    return true;
}

// Reports the raw memory of the strand arrays, then of the strand channels and the point channels.
// Instances, cards and feathers are not visited.
void StrandSet::visitArrays(const std::function<void(const void*, uint64_t)>& visitor) const {
    visitArray(ids, visitor);
    visitArray(roots, visitor);
    visitArray(offsets, visitor);
    visitArray(points, visitor);
    visitArray(widths, visitor);
    for (const auto& entry : strandChannels)
        visitArray(entry.second.values, visitor);
    for (const auto& entry : pointChannels)
        visitArray(entry.second.values, visitor);
}

void StrandSet::invalidateCaches() {
    // Checked without the lock, so repeated calls for mutable points cost one flag read when no
    // extents are cached.
    if (!extentCached.load())
        return;
    std::lock_guard lock(extentMutex);
    // Dropping the pointers, rather than clearing what they point to, leaves the extents intact
    // for a copy that shares them.
    cachedExtent.reset();
    blockExtents.reset();
    extentCached.store(false);
}

void StrandSet::copyExtentCacheFrom(const StrandSet& other) {
    if (&other == this)
        return;
    std::shared_ptr<const Extent> extent;
    std::shared_ptr<std::vector<Extent>> blocks;
    // The two locks are held one after the other and not together, so two sets copying from each
    // other at the same time cannot deadlock. Just pointers are copied, and both sets then share
    // the extents.
    if (other.extentCached.load()) {
        std::lock_guard lock(other.extentMutex);
        extent = other.cachedExtent;
        blocks = other.blockExtents;
    }
    std::lock_guard lock(extentMutex);
    cachedExtent = std::move(extent);
    blockExtents = std::move(blocks);
    // The flag follows the pointer actually obtained, not the earlier check: the source may have
    // been invalidated between that check and its lock, and the pointer is then null.
    extentCached.store(cachedExtent != nullptr);
}

// Returns the first point of strand i, which must be below the strand count. With offsets 0, 4, 9,
// strand 1 starts at point 4 and 5 points may be written from there.
Vec3f* StrandSet::mutableStrandPoints(uint64_t i) {
    invalidateCaches();
    return points.mutate(arrayMutex).data() + offsets.get()[i];
}

std::vector<Vec3f>& StrandSet::mutablePoints() {
    invalidateCaches();
    // An array that is already private, or can be claimed because nobody else holds it, is handed
    // out directly; otherwise the points are copied first so that other holders keep their values.
    if (points.isUnique() || points.claimIfSole())
        return points.mutate(arrayMutex);
    return points.assignUniqueCopy(points.get());
}

std::vector<Vec3f>& StrandSet::detachPoints() { return points.detach(arrayMutex); }

std::vector<float>& StrandSet::addStrandChannel(const std::string& name, float defaultValue) {
    return addChannel(strandChannels, name, defaultValue, strandCount(), arrayMutex);
}

std::vector<float>& StrandSet::addPointChannel(const std::string& name, float defaultValue) {
    return addChannel(pointChannels, name, defaultValue, pointCount(), arrayMutex);
}

std::vector<float>* StrandSet::mutableStrandChannel(const std::string& name) {
    return mutableChannel(strandChannels, name, arrayMutex);
}

std::vector<float>* StrandSet::mutablePointChannel(const std::string& name) {
    return mutableChannel(pointChannels, name, arrayMutex);
}

std::vector<float>* StrandSet::copyStrandChannelFrom(const std::string& name,
                                                     const StrandSet& other) {
    return copyChannel(strandChannels, name, other.strandChannels, strandCount());
}

std::vector<float>* StrandSet::copyPointChannelFrom(const std::string& name,
                                                    const StrandSet& other) {
    return copyChannel(pointChannels, name, other.pointChannels, pointCount());
}

void StrandSet::removeStrandChannel(const std::string& name) { strandChannels.erase(name); }

void StrandSet::removePointChannel(const std::string& name) { pointChannels.erase(name); }

// Replaces the first width of each strand where it is not finite and positive, and returns how
// many strands were changed. The new value is the strand's largest usable width, else the first
// usable root width in the set, else `fallback` as given.
uint64_t StrandSet::repairRootWidths(float fallback) {
    // With a width array of another size the offsets could index past its end, so nothing is
    // repaired.
    if (widths.get().size() != pointCount())
        return 0;
    const std::vector<uint64_t>& o = offsets.get();
    const std::vector<float>& w = widths.get();
    const auto usable = [](float width) { return std::isfinite(width) && width > 0.0f; };
    // The first pass just reads and collects strand numbers, so a set without broken roots returns
    // before asking for a writable array.
    std::vector<uint64_t> broken;
    bool haveReference = false;
    float reference = 0.0f;
    for (uint64_t s = 0; s < strandCount(); ++s) {
        // A strand without points has no root width, and w[o[s]] would belong to the next strand
        // or lie past the end.
        if (o[s + 1] == o[s])
            continue;
        const float root = w[o[s]];
        if (!usable(root))
            broken.push_back(s);
        else if (!haveReference) {
            // Comes from a root that was usable from the start, so repaired values do not spread
            // to other strands.
            haveReference = true;
            reference = root;
        }
    }
    if (broken.empty())
        return 0;
    // mutate may hand back a different array from the one `w` refers to, so the second pass reads
    // and writes through `out`.
    std::vector<float>& out = widths.mutate(arrayMutex);
    for (const uint64_t s : broken) {
        bool found = false;
        float largest = 0.0f;
        for (uint64_t i = o[s]; i < o[s + 1]; ++i)
            if (usable(out[i]) && (!found || out[i] > largest)) {
                found = true;
                largest = out[i];
            }
        // Widths NaN, 0.2, 0.3 give a root of 0.3. A strand of zeros takes the reference, or
        // `fallback` when no root in the set was usable.
        out[o[s]] = found ? largest : (haveReference ? reference : fallback);
    }
    return broken.size();
}

} // namespace velloran
