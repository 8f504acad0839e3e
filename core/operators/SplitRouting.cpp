/*
 * Sorts strand indices into one ascending list per output and updates those lists when some
 * strands change. routeStrands does it from scratch with a parallel count and fill. For an
 * incremental run, moveChangedStrands compares each changed strand's old list with the plan's new
 * choice, and movedRouting then applies the moves. Ascending order is what the searches, the set
 * difference and the merge all rely on.
 */
#include "operators/SplitRouting.h"

#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <iterator>

namespace velloran {

namespace {

constexpr std::size_t routeBlockStrands = 65536;

} // namespace

bool SplitMoves::anyReformed() const {
    return std::find(reformed.begin(), reformed.end(), true) != reformed.end();
}

SplitRouting routeStrands(const SplitPlan& plan, const StrandSet& strands) {
    const uint64_t count = strands.strandCount();
    // The choices are kept, one byte per strand, because both the counting and the filling pass
    // need them and the plan should be asked once.
    std::vector<uint8_t> outputs(count);
    parallelFor(
        0, count,
        [&](std::size_t i) { outputs[i] = static_cast<uint8_t>(plan.outputFor(strands, i)); }, 256);
    // Blocks of strands fill their part of each list in index order, so the lists do not
    // depend on the split; starts[b][k] is where block b's strands begin in list k.
    const std::size_t blocks = (count + routeBlockStrands - 1) / routeBlockStrands;
    // Row b + 1 first takes block b's counts, and the running sum turns the rows into start
    // positions. If block 0 sends 40000 strands to a, starts[1][0] is 40000 and block 1 writes its
    // a strands from there. The extra last row ends up with the list sizes.
    std::vector<std::array<std::size_t, splitOutputCount>> starts(blocks + 1);
    const auto blockEnd = [count](std::size_t b) {
        return std::min<std::size_t>(count, (b + 1) * routeBlockStrands);
    };
    parallelFor(0, blocks, [&](std::size_t b) {
        std::array<std::size_t, splitOutputCount> sizes{};
        for (std::size_t i = b * routeBlockStrands; i < blockEnd(b); ++i)
            ++sizes[outputs[i]];
        starts[b + 1] = sizes;
    });
    for (std::size_t b = 1; b <= blocks; ++b)
        for (std::size_t k = 0; k < splitOutputCount; ++k)
            starts[b][k] += starts[b - 1][k];
    SplitRouting routing;
    // The lists get their final size before the parallel fill, so that blocks write to separate
    // slots and no list reallocates under them.
    for (std::size_t k = 0; k < splitOutputCount; ++k)
        detail::resizeFresh(routing.lists[k], starts[blocks][k]);
    parallelFor(0, blocks, [&](std::size_t b) {
        std::array<std::size_t, splitOutputCount> next = starts[b];
        for (std::size_t i = b * routeBlockStrands; i < blockEnd(b); ++i)
            routing.lists[outputs[i]][next[outputs[i]]++] = static_cast<uint32_t>(i);
    });
    return routing;
}

namespace {

// The position of the first entry not below v from `from` on: a binary search over the range a
// doubling stride finds, so that ascending lookups close together stay in nearby memory.
std::size_t gallopTo(const std::vector<uint32_t>& list, std::size_t from, uint32_t v) {
    // For 20 in 2, 5, 9, 14, 20, 31 from 0, low goes to 1 and then 3, the next stride passes the
    // end, and the binary search over positions 3 to 5 finds 4.
    std::size_t low = from;
    std::size_t stride = 1;
    while (low + stride < list.size() && list[low + stride] < v) {
        low += stride;
        stride *= 2;
    }
    // One past the probed entry, since that entry may itself be the first not below v.
    const std::size_t high = std::min(list.size(), low + stride + 1);
    return static_cast<std::size_t>(
        std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(low),
                         list.begin() + static_cast<std::ptrdiff_t>(high), v) -
        list.begin());
}

} // namespace

bool moveChangedStrands(const SplitPlan& plan, const StrandSet& strands,
                        const SplitRouting& routing, const std::vector<uint32_t>& changed,
                        SplitMoves& moves) {
    // Where the previous (smaller) changed strand stopped in each list.
    std::array<std::size_t, splitOutputCount> cursor{};
    for (const uint32_t v : changed) {
        // A false return can leave moves partly filled, so the caller must discard it.
        if (v >= strands.strandCount())
            return false;
        std::size_t from = splitOutputCount;
        std::size_t position = 0;
        for (std::size_t k = 0; k < splitOutputCount && from == splitOutputCount; ++k) {
            const std::vector<uint32_t>& list = routing.lists[k];
            // The search ends at the list holding v, as the lists are disjoint. Cursors of later
            // lists lag behind and catch up at their next lookup; they only go forward, which is
            // why the changed strands must ascend.
            cursor[k] = gallopTo(list, cursor[k], v);
            if (cursor[k] < list.size() && list[cursor[k]] == v) {
                from = k;
                position = cursor[k];
            }
        }
        if (from == splitOutputCount)
            return false;
        const auto to = static_cast<std::size_t>(plan.outputFor(strands, v));
        if (to == from) {
            moves.stay[from].push_back(v);
            moves.stayAt[from].push_back(static_cast<uint32_t>(position));
        } else {
            moves.leave[from].push_back(v);
            moves.join[to].push_back(v);
            moves.reformed[from] = true;
            moves.reformed[to] = true;
        }
    }
    return true;
}

SplitRouting movedRouting(const SplitRouting& routing, const SplitMoves& moves) {
    SplitRouting moved;
    for (std::size_t k = 0; k < splitOutputCount; ++k) {
        const std::vector<uint32_t>& old = routing.lists[k];
        if (!moves.reformed[k]) {
            moved.lists[k] = old;
            continue;
        }
        std::vector<uint32_t> kept;
        kept.reserve(old.size());
        // From 1, 4, 7, 9 with 4 leaving and 5 joining, kept is 1, 7, 9 and the merged list 1, 5,
        // 7, 9. Leave and join ascend because moveChangedStrands filled them in the order of the
        // changed strands.
        std::set_difference(old.begin(), old.end(), moves.leave[k].begin(), moves.leave[k].end(),
                            std::back_inserter(kept));
        std::vector<uint32_t>& list = moved.lists[k];
        list.reserve(kept.size() + moves.join[k].size());
        std::merge(kept.begin(), kept.end(), moves.join[k].begin(), moves.join[k].end(),
                   std::back_inserter(list));
    }
    return moved;
}

} // namespace velloran
