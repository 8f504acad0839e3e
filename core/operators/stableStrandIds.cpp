#include "operators/stableStrandIds.h"

#include "graph/GraphError.h"
#include "strands/hash.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

namespace velloran {

namespace {

constexpr uint64_t idMask = stableStrandIdLimit - 1;

uint64_t hashOf(uint64_t id) { return hashMix(id ^ 0xc1d5) & idMask; }

// One bit per 22-bit value (512 KiB, cleared once per call), and per word of them a link
// towards the next word with a free value (a union-find with path compression), so that the
// next free value after a collision is found at once even when nearly every value is taken;
// the plain probe walk grows quadratic there.
class TakenValues {
public:
    TakenValues() : words_(wordCount, 0), nextOpen_(wordCount) {
        std::iota(nextOpen_.begin(), nextOpen_.end(), uint32_t{0});
    }

    // Takes the first free value from `value` on, wrapping from the last value to 0; requires
    // a free value.
    uint64_t takeFrom(uint64_t value) {
        uint64_t word = value >> 6;
        uint64_t open = ~words_[word] & (~uint64_t{0} << (value & 63));
        if (open == 0) {
            word = openWordFrom((word + 1) % wordCount);
            open = ~words_[word];
        }
        const auto bit = static_cast<uint64_t>(std::countr_zero(open));
        words_[word] |= uint64_t{1} << bit;
        if (words_[word] == ~uint64_t{0})
            nextOpen_[word] = static_cast<uint32_t>((word + 1) % wordCount);
        return (word << 6) | bit;
    }

private:
    static constexpr uint64_t wordCount = stableStrandIdLimit / 64;

    // The first word from `word` on, wrapping, that has a free value.
    uint64_t openWordFrom(uint64_t word) {
        uint64_t root = word;
        while (nextOpen_[root] != root)
            root = nextOpen_[root];
        while (nextOpen_[word] != root) {
            const uint64_t next = nextOpen_[word];
            nextOpen_[word] = static_cast<uint32_t>(root);
            word = next;
        }
        return root;
    }

    std::vector<uint64_t> words_;
    std::vector<uint32_t> nextOpen_;
};

} // namespace

std::vector<float> stableStrandIds(const std::vector<uint64_t>& ids) {
    if (ids.size() > stableStrandIdLimit)
        throw GraphError("stable strand ids: more than 4194304 strands");
    std::vector<float> out(ids.size());
    if (ids.empty())
        return out;
    // Strands in the order they are served: by hash, then id, then index. Hash and index both
    // fit 22 bits, so one 64-bit key sorts by the pair; the rare runs of equal hashes are then
    // put in id order.
    std::vector<uint64_t> order(ids.size());
    for (uint64_t i = 0; i < ids.size(); ++i)
        order[i] = (hashOf(ids[i]) << 22) | i;
    std::sort(order.begin(), order.end());
    for (auto run = order.begin(); run != order.end();) {
        const auto end = std::find_if(run, order.end(),
                                      [&](uint64_t key) { return (key >> 22) != (*run >> 22); });
        if (end - run > 1)
            std::sort(run, end, [&](uint64_t a, uint64_t b) {
                return std::pair(ids[a & idMask], a) < std::pair(ids[b & idMask], b);
            });
        run = end;
    }
    TakenValues taken;
    for (const uint64_t key : order)
        out[key & idMask] = static_cast<float>(taken.takeFrom(key >> 22));
    return out;
}

} // namespace velloran
