#include "operators/remapCollidingIds.h"

#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <vector>

namespace velloran {

namespace {

constexpr uint64_t renameStep = 0x9e3779b97f4a7c15ull;
constexpr uint64_t emptyKey = ~uint64_t{0};
constexpr uint32_t ownedByA = 0;
constexpr uint32_t noOwner = ~uint32_t{0};

// An open-addressing set of ids that many threads fill at once. Each id records its owner: a
// (0), else the first strand of b holding it (index + 1), so that which strand keeps a repeated
// id does not depend on the order threads got there. The id emptyKey lives in a slot of its
// own past the probed ones.
class OwnedIds {
public:
    explicit OwnedIds(uint64_t count)
        : mask_(std::bit_ceil(2 * count + 2) - 1), keys_(new std::atomic<uint64_t>[mask_ + 2]),
          owners_(new std::atomic<uint32_t>[mask_ + 2]) {
        parallelFor(
            0, mask_ + 2,
            [&](std::size_t s) {
                keys_[s].store(emptyKey, std::memory_order_relaxed);
                owners_[s].store(noOwner, std::memory_order_relaxed);
            },
            65536);
    }

    // Inserts the id when absent and lowers its owner to `owner`; returns the owner before.
    uint32_t claim(uint64_t id, uint32_t owner) {
        std::atomic<uint32_t>& slot = owners_[insert(id)];
        uint32_t held = slot.load(std::memory_order_relaxed);
        while (owner < held &&
               !slot.compare_exchange_weak(held, owner, std::memory_order_relaxed)) {
        }
        return held;
    }

    // Whether a, or a strand of b before the one `owner` stands for, holds the id.
    bool takenBefore(uint64_t id, uint32_t owner) const {
        const std::size_t slot = find(id);
        return slot != npos && owners_[slot].load(std::memory_order_relaxed) < owner;
    }
    uint32_t owner(uint64_t id) const { return owners_[find(id)].load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t npos = ~std::size_t{0};

    std::size_t insert(uint64_t id) {
        if (id == emptyKey)
            return mask_ + 1;
        for (std::size_t slot = hashMix(id) & mask_;; slot = (slot + 1) & mask_) {
            uint64_t key = keys_[slot].load(std::memory_order_relaxed);
            if (key == emptyKey &&
                keys_[slot].compare_exchange_strong(key, id, std::memory_order_relaxed))
                return slot;
            if (key == id)
                return slot;
        }
    }

    std::size_t find(uint64_t id) const {
        if (id == emptyKey)
            return owners_[mask_ + 1].load(std::memory_order_relaxed) == noOwner ? npos : mask_ + 1;
        for (std::size_t slot = hashMix(id) & mask_;; slot = (slot + 1) & mask_) {
            const uint64_t key = keys_[slot].load(std::memory_order_relaxed);
            if (key == id)
                return slot;
            if (key == emptyKey)
                return npos;
        }
    }

    std::size_t mask_;
    std::unique_ptr<std::atomic<uint64_t>[]> keys_;
    std::unique_ptr<std::atomic<uint32_t>[]> owners_;
};

} // namespace

const uint64_t* renamedId(const IdRemap& remap, uint64_t id) {
    const auto found =
        std::lower_bound(remap.begin(), remap.end(), id,
                         [](const auto& entry, uint64_t v) { return entry.first < v; });
    return found != remap.end() && found->first == id ? &found->second : nullptr;
}

IdRemap remapCollidingIds(const StrandSet& a, StrandSet& b) {
    IdRemap remap;
    const std::vector<uint64_t>& aIds = a.ids.get();
    const std::vector<uint64_t>& bIds = b.ids.get();
    if (bIds.empty())
        return remap;
    OwnedIds taken(aIds.size() + bIds.size());
    parallelFor(
        0, aIds.size(), [&](std::size_t i) { taken.claim(aIds[i], ownedByA); }, 4096);
    parallelFor(
        0, bIds.size(), [&](std::size_t i) { taken.claim(bIds[i], static_cast<uint32_t>(i + 1)); },
        4096);
    std::vector<uint8_t> renamed(bIds.size());
    std::atomic<bool> anyRenamed{false};
    parallelFor(
        0, bIds.size(),
        [&](std::size_t i) {
            if (taken.owner(bIds[i]) != i + 1) {
                renamed[i] = 1;
                anyRenamed.store(true, std::memory_order_relaxed);
            }
        },
        4096);
    if (!anyRenamed.load())
        return remap;

    // Renaming walks strand order. A new id may be the original id of a later strand of b,
    // which then counts as taken there and is renamed in turn.
    remap.reserve(static_cast<std::size_t>(std::count(renamed.begin(), renamed.end(), 1)));
    b.invalidateCaches();
    std::vector<uint64_t>& ids = b.ids.mutate(b.arrayMutex);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!renamed[i])
            continue;
        const auto owner = static_cast<uint32_t>(i + 1);
        const uint64_t original = ids[i];
        uint64_t id = original;
        do
            id = hashCombine(id, renameStep);
        while (taken.takenBefore(id, owner));
        const uint32_t heldBy = taken.claim(id, owner);
        if (heldBy != noOwner && heldBy > owner)
            renamed[heldBy - 1] = 1;
        ids[i] = id;
        remap.emplace_back(original, id);
    }
    // Stable, so of an id's replacements the first in strand order comes first and stays.
    std::stable_sort(remap.begin(), remap.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    remap.erase(std::unique(remap.begin(), remap.end(),
                            [](const auto& x, const auto& y) { return x.first == y.first; }),
                remap.end());
    return remap;
}

} // namespace velloran
