/*
 * Fills the table of per-strand values that look nodes read, most of them drawn from hashes of
 * strand id and node seed. strandDataLayout gives the nodes their block numbers; fillStrandData
 * then writes block 0 and calls drawRecords for the node blocks, with storeRecord turning floats
 * into words. The layout must come from the same nodes in the same order, because both steps take
 * the block count from the node's kind. A strand writes its own records and no others, so the
 * strands run in parallel without locks.
 */
#include "gpu/StrandData.h"

#include "gpu/LookKind.h"
#include "gpu/detail/strandGrain.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace velloran::gpu {

namespace {

using detail::strandGrain;
// Step between the draws of one stream; the unsigned product and sum wrap modulo 2^64, so no draw
// number can overflow.
constexpr uint64_t golden = 0x9E3779B97F4A7C15ull;
constexpr float twoPi = 6.2831855f;

using Record = std::array<float, 4>;

// u(x, v): a float in [0, 1) from the node's stream x and the salt v.
float u(uint64_t x, uint64_t v) { return unitFloat(hashCombine(x, v)); }

// The k-th draw (k from 1) of a stream started at t.
float draw(uint64_t t, uint64_t k) { return unitFloat(hashMix(t + k * golden)); }

// Three offsets between 0 and 1000. The draws run backwards, the third to the first slot, and must
// stay so to give the values the CPU nodes draw.
void setOffset3(Record& r, uint64_t t) {
    r[0] = 1000.0f * draw(t, 3);
    r[1] = 1000.0f * draw(t, 2);
    r[2] = 1000.0f * draw(t, 1);
}

// The layout and the fill both ask here, so a kind that gains a second record in drawRecords must
// be added here too, or its r2 is never stored.
uint32_t blocksOf(uint32_t kind) {
    return kind == kindNumber(LookKind::Flyaway) || kind == kindNumber(LookKind::Transform) ? 2 : 1;
}

// The node's record r and, for Flyaway and Transform, its second record r2.
void drawRecords(const StrandDataNode& node, uint64_t s, uint64_t id, Record& r, Record& r2,
                 uint32_t& w) {
    const uint64_t seed = node.seed;
    switch (static_cast<LookKind>(node.kind)) {
    case LookKind::Interpolate:
        // Interpolate copies its inputs by strand index s, not by id.
        if (node.interpolateNormals) {
            const Vec3f& n = (*node.interpolateNormals)[s];
            r = {n.x, n.y, n.z, 0.0f};
        }
        // The fourth word is an integer here, all bits set without cursors. The return skips the
        // last line of the function, which would overwrite it with the bits of r[3].
        w = node.interpolateCursors ? (*node.interpolateCursors)[s] : 0xFFFFFFFFu;
        return;
    case LookKind::Length:
        // Different salts xored into the seed keep a strand's two draws apart.
        r[0] = u(id, seed ^ 0x7a11);
        r[3] = u(id, seed ^ 0x1e46);
        break;
    case LookKind::Clump: {
        const uint64_t s1 = hashCombine(id, seed ^ 0x10c4);
        r[1] = unitFloat(s1);
        // The square root pushes draws towards 1, as a radius needs for an even spread over a
        // disc: 0.25 becomes 0.5.
        r[2] = std::sqrt(unitFloat(hashMix(s1)));
        break;
    }
    case LookKind::Noise:
        setOffset3(r, hashMix(hashCombine(id, seed)));
        r[3] = u(id, seed ^ 0xf822);
        break;
    case LookKind::Curl: {
        const uint64_t t = hashMix(hashCombine(id, seed ^ 0xc041));
        r = {draw(t, 1), draw(t, 2), draw(t, 3), draw(t, 4)};
        break;
    }
    case LookKind::Width:
        // Maps [0, 1) to [-1, 1): a draw of 0.25 gives -0.5.
        r[0] = 2.0f * draw(hashMix(hashCombine(id, seed ^ 0x3d17)), 1) - 1.0f;
        break;
    case LookKind::Flyaway: {
        const uint64_t s1 = hashCombine(id, seed ^ 0xf1a7);
        const uint64_t t = hashMix(s1);
        setOffset3(r, t);
        r[3] = unitFloat(s1);
        // Draws 1 to 3 went into the offsets, so the fourth is the next free one; it is mapped to
        // 0.5 and above.
        r2[0] = 0.5f * draw(t, 4) + 0.5f;
        break;
    }
    case LookKind::Wind:
        // Seed and salt are combined first and the id is xored in afterwards, unlike in the other
        // cases; the order decides the values.
        r[0] = twoPi * unitFloat(hashMix(hashCombine(seed, uint64_t{0xf1e7}) ^ id));
        break;
    case LookKind::SelfCollide:
        // The node's seed plays no part, so a strand gets the same value in every such node, from
        // -0.075 up to 0.075.
        r[0] = 0.15f * (unitFloat(hashMix(id ^ 350762300903ull)) - 0.5f);
        break;
    case LookKind::Static: {
        const uint64_t s1 = hashMix(id ^ 391286558301ull);
        // An even choice of height c and angle a gives an even spread of directions over the
        // sphere; d brings the vector to unit length, so c = 0.6 gives d = 0.8. The seed is not
        // used here either.
        const float c = 2.0f * unitFloat(s1) - 1.0f;
        const float d = std::sqrt(std::max(0.0f, 1.0f - c * c));
        const float a = twoPi * unitFloat(hashMix(s1));
        r = {d * std::cos(a), d * std::sin(a), c, unitFloat(hashMix(id ^ 844538731031ull))};
        break;
    }
    case LookKind::Bend:
        r[0] = u(id, seed ^ 0xbe4d);
        break;
    case LookKind::Direction: {
        const uint64_t t = hashCombine(id, seed ^ 0xd12ec7);
        r[0] = 2.0f * u(t, 0) - 1.0f;
        r[1] = 2.0f * u(t, 1) - 1.0f;
        break;
    }
    case LookKind::Transform: {
        const uint64_t t = hashCombine(id, seed ^ 0x7a45f0);
        std::array<float, 7> v;
        for (uint64_t j = 0; j < v.size(); ++j)
            v[j] = 2.0f * u(t, j) - 1.0f;
        r = {v[0], v[1], v[2], v[3]};
        r2 = {v[4], v[5], v[6], 0.0f};
        break;
    }
    case LookKind::Flow:
        r[0] = 2.0f * u(id, seed ^ 0xf70) - 1.0f;
        break;
    // Other kinds draw nothing, but their block is still written, with zeros.
    default:
        break;
    }
    w = std::bit_cast<uint32_t>(r[3]);
}

void storeRecord(uint32_t* words, const Record& r, uint32_t w) {
    for (int k = 0; k < 3; ++k)
        words[k] = std::bit_cast<uint32_t>(r[k]);
    words[3] = w;
}

} // namespace

StrandDataLayout strandDataLayout(const std::vector<StrandDataNode>& nodes) {
    StrandDataLayout layout;
    layout.firstBlocks.reserve(nodes.size());
    for (const StrandDataNode& node : nodes) {
        // Length, Flyaway, Bend start at blocks 1, 2 and 4, which makes blockCount 5.
        layout.firstBlocks.push_back(layout.blockCount);
        layout.blockCount += blocksOf(node.kind);
    }
    return layout;
}

std::vector<uint32_t> fillStrandData(const std::vector<uint64_t>& ids,
                                     const std::vector<Vec3f>& rootNormals,
                                     const std::vector<uint8_t>& rootOnScalp,
                                     const std::vector<StrandDataNode>& nodes,
                                     const StrandDataLayout& layout) {
    std::vector<uint32_t> words(4 * layout.blockCount * ids.size());
    fillStrandData(ids, rootNormals, rootOnScalp, nodes, layout, words.data());
    return words;
}

void fillStrandData(const std::vector<uint64_t>& ids, const std::vector<Vec3f>& rootNormals,
                    const std::vector<uint8_t>& rootOnScalp,
                    const std::vector<StrandDataNode>& nodes, const StrandDataLayout& layout,
                    uint32_t* table) {
    const uint64_t strandCount = ids.size();
    parallelFor(
        0, strandCount,
        [&](std::size_t s) {
            const Vec3f& n = rootNormals[s];
            storeRecord(table + 4 * s, {n.x, n.y, n.z, 0.0f},
                        std::bit_cast<uint32_t>(rootOnScalp[s] ? 1.0f : 0.0f));
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                // Fresh records per node, so slots a kind leaves unset are 0 and not the previous
                // node's values.
                Record r{};
                Record r2{};
                uint32_t w = 0;
                drawRecords(nodes[i], s, ids[s], r, r2, w);
                const uint64_t b = layout.firstBlocks[i];
                // With 100 strands, block 2 of strand 7 starts at word 4 * 207 = 828.
                storeRecord(table + 4 * (b * strandCount + s), r, w);
                if (blocksOf(nodes[i].kind) == 2)
                    storeRecord(table + 4 * ((b + 1) * strandCount + s), r2,
                                std::bit_cast<uint32_t>(r2[3]));
            }
        },
        strandGrain);
}

} // namespace velloran::gpu
