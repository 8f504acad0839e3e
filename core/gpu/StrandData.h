#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran::gpu {

// What the per-strand data of one planned node is drawn from: its kind and seed, and for an
// Interpolate node the per-strand arrays of its inputs (null when absent).
struct StrandDataNode {
    uint32_t kind = 3;
    uint64_t seed = 0;
    const std::vector<Vec3f>* interpolateNormals = nullptr;
    const std::vector<uint32_t>* interpolateCursors = nullptr;
};

// Where each node's records start in the table: block 0 is common, then every node takes one
// block, Flyaway and Transform two.
struct StrandDataLayout {
    std::vector<uint64_t> firstBlocks; // per node
    uint64_t blockCount = 1;
};

StrandDataLayout strandDataLayout(const std::vector<StrandDataNode>& nodes);

// The per-strand data table: blockCount blocks of one 16-byte record (four words) per strand,
// record (b, s) at words 4 (b S + s); the values are the ones the CPU nodes draw from each
// strand's id. Block 0 holds the root normal and 1.0 (0.0 when the root is off the scalp).
// ids, rootNormals and rootOnScalp have one entry per strand; filled in parallel.
std::vector<uint32_t> fillStrandData(const std::vector<uint64_t>& ids,
                                     const std::vector<Vec3f>& rootNormals,
                                     const std::vector<uint8_t>& rootOnScalp,
                                     const std::vector<StrandDataNode>& nodes,
                                     const StrandDataLayout& layout);

// The same into the caller's table of 4 blockCount S words, every one of which is written:
// a table kept between fills is neither cleared nor faulted in again.
void fillStrandData(const std::vector<uint64_t>& ids, const std::vector<Vec3f>& rootNormals,
                    const std::vector<uint8_t>& rootOnScalp,
                    const std::vector<StrandDataNode>& nodes, const StrandDataLayout& layout,
                    uint32_t* table);

} // namespace velloran::gpu
