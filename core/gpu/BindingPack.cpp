/*
 * Packs the guide rows of an Interpolate binding into one GPU buffer and keeps that buffer current
 * with small uploads. The buffer starts with two header words per strand, followed by the groups'
 * data and some spare room. uploadBinding compares the binding's chunks with those in BindingPack
 * and repacks just the changed groups, in place where they fit and otherwise in the spare room.
 * When the layout no longer holds, rebuild writes everything afresh. BindingPack must describe
 * what the slot's buffer holds, so both paths update it after their uploads.
 */
#include "gpu/BindingPack.h"

#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/BindingRows.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "operators/interpolate/InterpolateOp.h"
#include "strands/parallelFor.h"

#include <atomic>
#include <bit>
#include <stdexcept>

namespace velloran::gpu {

namespace {

// Word 0 holds the entry count, the twist flag (32) and, from bit 6 up, the data offset. Word 1
// holds the bits of nearestDistance2.
constexpr uint64_t headerWords = 2;
// Spare words added to a sixteenth of the data, so that small bindings too have room for groups
// that grow.
constexpr uint64_t reserveWords = 1024;
// The header's offset field has 26 bits.
constexpr uint64_t largestBinding = uint64_t{1} << 26;
constexpr std::size_t placementGrain = 16;

// Written as a negated equality so that NaN counts as set, while -0.0 counts as zero.
bool anySet(const float* values, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (!(values[k] == 0.0f))
            return true;
    return false;
}

void packGroup(const Binding& binding, uint32_t group, uint32_t width, BindingRows& rows,
               PackedGroup& out, std::atomic<bool>& tooMany) {
    const std::size_t strands = interpolateGpuRowBlock();
    InterpolateOp::fillGuideRows(binding, std::size_t(group) * strands, strands, rows);
    const std::size_t count = rows.bound.size();
    out.headers.assign(headerWords * count, 0);
    out.data.clear();
    // An upper bound: width words for an entry plus one for its twist.
    out.data.reserve(rows.offsets.back() * (width + 1));
    for (std::size_t s = 0; s < count; ++s) {
        const uint32_t first = rows.offsets[s];
        // An unbound strand gets a count of 0 and adds no data.
        const uint32_t entries = rows.bound[s] != 0 ? rows.offsets[s + 1] - first : 0;
        if (entries > maxGpuBlendGuides) {
            // Workers only raise the flag; packGuideRowGroups throws once the parallel loop is
            // over. This group stays half filled, which does not matter because the result is then
            // discarded.
            tooMany.store(true, std::memory_order_relaxed);
            return;
        }
        const bool floats = anySet(rows.twists.data() + first, entries);
        // The offset counts from the start of this group's data until placeHeaders moves it. Three
        // entries with twists at word 10 give 3 + 32 + 640 = 675.
        out.headers[headerWords * s] =
            entries | (floats ? 32u : 0u) | static_cast<uint32_t>(out.data.size() << 6);
        out.headers[headerWords * s + 1] = std::bit_cast<uint32_t>(rows.nearestDistance2[s]);
        for (uint32_t e = first; e < first + entries; ++e) {
            if (width == 1) {
                // One word carries both values: weight 2 for guide 5 becomes 2 * 65536 + 5 =
                // 131077.
                out.data.push_back(uint32_t(rows.weights[e]) << 16 | rows.guides[e]);
            } else {
                out.data.push_back(rows.guides[e]);
                out.data.push_back(rows.weights[e]);
            }
        }
        // Twists follow after the strand's entries, one word each, and take no room when they are
        // all zero.
        if (floats)
            for (uint32_t e = first; e < first + entries; ++e)
                out.data.push_back(std::bit_cast<uint32_t>(rows.twists[e]));
    }
}

// The group's headers with its data placed at `offset` words.
void placeHeaders(std::vector<uint32_t>& headers, uint32_t offset) {
    // Adding above bit 6 leaves count and flag alone: a relative offset of 10 placed at 100
    // becomes 110. The step skips the distance words.
    for (std::size_t w = 0; w < headers.size(); w += headerWords)
        headers[w] += offset << 6;
}

// Headers have fixed places, so a group can be rewritten without moving others. With blocks of 100
// strands, group 3 starts at byte 4 * 2 * 100 * 3 = 2400.
uint64_t groupHeaderByte(uint32_t group) {
    return 4 * headerWords * interpolateGpuRowBlock() * uint64_t(group);
}

uint64_t rebuild(LookEngine& engine, int slot, const Binding& binding,
                 const std::vector<std::shared_ptr<const BindingChunk>>& groups, uint32_t width,
                 BindingPack& pack) {
    std::vector<uint32_t> all(groups.size());
    for (std::size_t g = 0; g < all.size(); ++g)
        all[g] = static_cast<uint32_t>(g);
    std::vector<PackedGroup> packed = packGuideRowGroups(binding, all, width);
    const uint64_t headers = headerWords * binding.rootCount;
    uint64_t data = 0;
    for (const PackedGroup& group : packed)
        data += group.data.size();
    const uint64_t size = headers + data;
    // With 8000 data words the spare room is 500 + 1024 words.
    const uint64_t reserved = size + data / 16 + reserveWords;
    // The limit covers the spare room too, since groups moved there later need offsets that fit
    // the header field.
    if (reserved >= largestBinding)
        throw std::runtime_error("GPU preview: Interpolate's binding is too large for the GPU");
    std::vector<uint32_t> offsets(packed.size());
    uint64_t next = headers;
    for (std::size_t g = 0; g < packed.size(); ++g) {
        offsets[g] = static_cast<uint32_t>(next);
        next += packed[g].data.size();
    }
    std::vector<uint32_t> words(size);
    // Groups write to separate ranges of words, so they can be placed in parallel without locks.
    parallelFor(
        0, packed.size(),
        [&](std::size_t g) {
            PackedGroup& group = packed[g];
            placeHeaders(group.headers, offsets[g]);
            std::copy(group.headers.begin(), group.headers.end(),
                      words.begin() + groupHeaderByte(uint32_t(g)) / 4);
            std::copy(group.data.begin(), group.data.end(), words.begin() + offsets[g]);
        },
        placementGrain);
    engine.reserveBuffer(slot, 4 * reserved);
    if (size != 0)
        engine.updateBuffer(slot, 0, words.data(), 4 * size);
    pack.groups = groups;
    pack.offsets = std::move(offsets);
    // Capacities are exact here, so a group that grows by even one word later has to move.
    pack.capacities.resize(packed.size());
    for (std::size_t g = 0; g < packed.size(); ++g)
        pack.capacities[g] = static_cast<uint32_t>(packed[g].data.size());
    pack.used = size;
    pack.reserved = reserved;
    pack.width = width;
    return 4 * size;
}

} // namespace

// A guide index must fit in 16 bits to share a word with its weight: 65535 guides take one word
// per entry, 65536 take two.
uint32_t bindingEntryWidth(uint64_t guideCount) { return guideCount < 65536 ? 1 : 2; }

std::vector<PackedGroup> packGuideRowGroups(const Binding& binding,
                                            std::span<const uint32_t> groups, uint32_t width) {
    std::vector<PackedGroup> packed(groups.size());
    std::atomic<bool> tooMany{false};
    parallelFor(
        0, groups.size(),
        [&](std::size_t k) {
            // Reuses the row buffers for the groups that one thread handles, instead of allocating
            // them again.
            thread_local BindingRows rows;
            packGroup(binding, groups[k], width, rows, packed[k], tooMany);
        },
        1);
    if (tooMany.load())
        throw std::runtime_error("GPU preview: a strand blends more guides than the GPU takes");
    return packed;
}

uint64_t uploadBinding(LookEngine& engine, int slot, const InterpolateState& state,
                       BindingPack& pack) {
    const Binding& binding = *state.binding;
    const auto groups = InterpolateOp::guideRowTable(state.binding);
    const uint32_t width = bindingEntryWidth(state.guideRoots.size());
    // A new buffer, another number of groups or another entry width changes the whole layout, so
    // patching is not possible.
    if (!engine.hasBuffer(slot) || pack.groups.size() != groups.size() || pack.width != width)
        return rebuild(engine, slot, binding, groups, width, pack);
    std::vector<uint32_t> changed;
    // Chunks are compared by address, not content. The pack shares ownership of the old chunks, so
    // a new chunk cannot turn up at an old address and pass as unchanged.
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (groups[g] != pack.groups[g])
            changed.push_back(static_cast<uint32_t>(g));
    if (changed.empty())
        return 0;

    std::vector<PackedGroup> packed = packGuideRowGroups(binding, changed, width);
    std::vector<uint32_t> offsets(changed.size());
    uint64_t used = pack.used;
    // Plans the places before a byte is uploaded, so a switch to rebuild finds the pack untouched.
    for (std::size_t k = 0; k < changed.size(); ++k) {
        const uint64_t size = packed[k].data.size();
        // With a capacity of 40, a group of 38 words stays in place and one of 45 goes to the end
        // of the used part. The place it leaves is not filled again until a rebuild.
        if (size <= pack.capacities[changed[k]]) {
            offsets[k] = pack.offsets[changed[k]];
            continue;
        }
        if (used + size > pack.reserved)
            return rebuild(engine, slot, binding, groups, width, pack);
        offsets[k] = static_cast<uint32_t>(used);
        used += size;
    }
    uint64_t bytes = 0;
    for (std::size_t k = 0; k < changed.size(); ++k) {
        const uint32_t g = changed[k];
        PackedGroup& group = packed[k];
        // Capacity changes only on a move. A group that shrank in place keeps its room and can
        // grow back into it.
        if (offsets[k] != pack.offsets[g]) {
            pack.offsets[g] = offsets[k];
            pack.capacities[g] = static_cast<uint32_t>(group.data.size());
        }
        placeHeaders(group.headers, offsets[k]);
        // Headers are uploaded even when the data stays in place, since counts, flags and
        // distances may differ.
        engine.updateBuffer(slot, groupHeaderByte(g), group.headers.data(),
                            4 * group.headers.size());
        if (!group.data.empty())
            engine.updateBuffer(slot, 4 * uint64_t(offsets[k]), group.data.data(),
                                4 * group.data.size());
        bytes += 4 * (group.headers.size() + group.data.size());
    }
    pack.used = used;
    pack.groups = groups;
    return bytes;
}

} // namespace velloran::gpu
