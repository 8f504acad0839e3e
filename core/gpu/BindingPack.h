#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velloran {
struct Binding;
struct BindingChunk;
struct InterpolateState;
} // namespace velloran

namespace velloran::gpu {

class LookEngine;

// One group of 256 strands of an Interpolate's binding as the kernels read it: two header
// words per strand (bits 0-4 the entry count, bit 5 the entries carry floats, bits 6-31 the
// word offset of its entries, here counted from the group's first data word; then its nearest
// guide root's squared distance) and the entry data, strand after strand.
struct PackedGroup {
    std::vector<uint32_t> headers;
    std::vector<uint32_t> data;
};

// Where an Interpolate's binding lies in its node buffer 0, kept between runs: per group of
// 256 strands its identity, first data word and the words it may take in place; the words
// used after the headers and the words reserved.
struct BindingPack {
    std::vector<std::shared_ptr<const BindingChunk>> groups;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> capacities;
    uint64_t used = 0;
    uint64_t reserved = 0;
    // Words per entry, the node's gAux.x: 0 before the first pack.
    uint32_t width = 0;
};

// 1 word per entry (weight << 16 | guide) below 65,536 guides, else 2 (guide, weight).
uint32_t bindingEntryWidth(uint64_t guideCount);

// The listed groups of the binding packed at that entry width, one group per task. A strand
// whose row flag is clear packs no entries. Throws "GPU preview: a strand blends more guides
// than the GPU takes" when a strand of them has more than 16 entries.
std::vector<PackedGroup> packGuideRowGroups(const Binding& binding,
                                            std::span<const uint32_t> groups, uint32_t width);

// Brings node buffer `slot` up to the state's binding: only the groups whose identity changed
// are packed again and written, in place when they fit their room and at the end of the used
// words when they grew; everything is packed again when the width, the group count or the
// buffer changed, or a grown group passes the reserve (a sixteenth of the data plus 1024
// words). Returns the bytes written. Throws the packing's failure or "GPU preview:
// Interpolate's binding is too large for the GPU"; the pack changes only on success.
uint64_t uploadBinding(LookEngine& engine, int slot, const InterpolateState& state,
                       BindingPack& pack);

} // namespace velloran::gpu
