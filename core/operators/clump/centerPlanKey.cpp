/*
 * Reduces all that a centre plan depends on to one 64-bit key, in two stages. strandKeyBlocks
 * folds the strands into a list of block hashes, which needs no settings and so can be kept and
 * used again while the strands stay the same. centerPlanKey then chains the scalp, the settings,
 * the seed and the count with that list. Both fold their fields in a fixed order, so reordering or
 * adding a field changes the keys.
 */
#include "operators/clump/centerPlanKey.h"

#include "mesh/ScalpMesh.h"
#include "operators/clump/PlanSettings.h"
#include "operators/clump/strandValues.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace velloran {

namespace {

// Strands per block. 10000 strands make (10000 + 4095) / 4096 = 3 blocks, the last holding 1808
// strands.
constexpr std::size_t kKeyBlock = 4096;

constexpr std::size_t kBlocksATask = 4;

// Taken by bit pattern, so 0 and -0 count as different values; the upper 32 bits stay zero.
uint64_t bits(float value) { return std::bit_cast<uint32_t>(value); }

// Folds strand i into its block's running hash d.
uint64_t foldStrand(uint64_t d, const StrandSet& strands, const float* preview, uint64_t i) {
    const StrandRoot& root = strands.roots.get()[i];
    const uint64_t n = strands.strandPointCount(i);
    d = hashCombine(d, strands.ids.get()[i]);
    d = hashCombine(d, uint64_t{std::bit_cast<uint32_t>(root.face)});
    d = hashCombine(d, bits(root.u));
    d = hashCombine(d, bits(root.v));
    d = hashCombine(d, n);
    // A strand without points has no first point to read; its count of 0 is already in the hash.
    if (n > 0) {
        const Vec3f& p = strands.strandPoints(i)[0];
        d = hashCombine(hashCombine(hashCombine(d, bits(p.x)), bits(p.y)), bits(p.z));
    }
    // The plan leaves out strands below 0.5 in "_preview".
    if (preview)
        d = hashCombine(d, uint64_t{inPreview(preview, i) ? 1u : 0u});
    return d;
}

} // namespace

std::vector<uint64_t> strandKeyBlocks(const StrandSet& strands) {
    const uint64_t count = strands.strandCount();
    const float* preview = previewValues(strands);
    std::vector<uint64_t> blocks((count + kKeyBlock - 1) / kKeyBlock);
    // A block's hash is one long chain of mixes; a task folds four blocks' chains side by side
    // so that the processor overlaps them.
    const std::size_t groups = (blocks.size() + kBlocksATask - 1) / kBlocksATask;
    parallelFor(0, groups, [&](std::size_t g) {
        const std::size_t first = g * kBlocksATask;
        const std::size_t n = std::min(kBlocksATask, blocks.size() - first);
        uint64_t d[kBlocksATask];
        uint64_t end[kBlocksATask];
        for (std::size_t j = 0; j < n; ++j) {
            // Starts from the block's index, so two blocks with the same contents still start
            // their chains apart.
            d[j] = hashMix(uint64_t{first + j});
            // Cuts the last block short: with 5000 strands block 1 ends at 5000, so its k counts
            // up to 903.
            end[j] = std::min<uint64_t>(count, (first + j + 1) * kKeyBlock);
        }
        for (uint64_t k = 0; k < kKeyBlock; ++k)
            for (std::size_t j = 0; j < n; ++j) {
                const uint64_t i = (first + j) * kKeyBlock + k;
                if (i < end[j])
                    d[j] = foldStrand(d[j], strands, preview, i);
            }
        for (std::size_t j = 0; j < n; ++j)
            blocks[first + j] = d[j];
    });
    return blocks;
}

uint64_t centerPlanKey(const std::vector<uint64_t>& blocks, uint64_t count, const ScalpMesh* scalp,
                       const PlanSettings& settings, float weightConstant, uint64_t seed,
                       double groomScale) {
    // No scalp hashes as 0; the flag folded in below tells that from a scalp whose content key is
    // 0.
    const uint64_t scalpHash = scalp ? scalp->contentKey() : 0;
    uint64_t h = hashMix((scalpHash + 0x41632f95f3861f7full) ^ 0xa822caac709e4a9ull);
    h = hashCombine(h, uint64_t{scalp ? 1u : 0u});
    h = hashCombine(h, static_cast<uint64_t>(settings.count));
    // Two 32-bit patterns share one word, randomness in the upper half and size in the lower.
    h = hashCombine(h, (bits(settings.randomness) << 32) | bits(settings.size));
    h = hashCombine(h, bits(weightConstant));
    h = hashCombine(h, seed);
    h = hashCombine(h, count);
    // The spacing of count mode is snapped relative to the groom scale.
    if (!(groomScale == 1.0))
        h = hashCombine(h, groomScale);
    for (const uint64_t block : blocks)
        h = hashCombine(h, block);
    return h;
}

} // namespace velloran
