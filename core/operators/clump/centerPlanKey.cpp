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

constexpr std::size_t kKeyBlock = 4096;

uint64_t bits(float value) { return std::bit_cast<uint32_t>(value); }

// What the plan reads of strand i, hashed apart from its block's running seed so that a block's
// strands are hashed side by side rather than one long chain.
uint64_t strandKey(const StrandSet& strands, const float* preview, uint64_t i) {
    const StrandRoot& root = strands.roots.get()[i];
    const uint64_t n = strands.strandPointCount(i);
    uint64_t d = hashMix(strands.ids.get()[i]);
    d = hashCombine(d, bits(root.u) << 32 | std::bit_cast<uint32_t>(root.face));
    // The plan leaves out strands below 0.5 in "_preview".
    d = hashCombine(d, bits(root.v) << 32 | (inPreview(preview, i) ? 1u : 0u));
    d = hashCombine(d, n);
    if (n > 0) {
        const Vec3f& p = strands.strandPoints(i)[0];
        d = hashCombine(hashCombine(d, bits(p.x) << 32 | bits(p.y)), bits(p.z));
    }
    return d;
}

} // namespace

std::vector<uint64_t> strandKeyBlocks(const StrandSet& strands) {
    const uint64_t count = strands.strandCount();
    const float* preview = previewValues(strands);
    std::vector<uint64_t> blocks((count + kKeyBlock - 1) / kKeyBlock);
    parallelFor(0, blocks.size(), [&](std::size_t b) {
        uint64_t d = hashMix(uint64_t{b});
        const uint64_t end = std::min<uint64_t>(count, (b + 1) * kKeyBlock);
        for (uint64_t i = b * kKeyBlock; i < end; ++i)
            d = hashCombine(d, strandKey(strands, preview, i));
        blocks[b] = d;
    });
    return blocks;
}

uint64_t centerPlanKey(const std::vector<uint64_t>& blocks, uint64_t count, const ScalpMesh* scalp,
                       const PlanSettings& settings, float weightConstant, uint64_t seed,
                       double groomScale) {
    const uint64_t scalpHash = scalp ? scalp->contentKey() : 0;
    uint64_t h = hashMix((scalpHash + 0x41632f95f3861f7full) ^ 0xa822caac709e4a9ull);
    h = hashCombine(h, uint64_t{scalp ? 1u : 0u});
    h = hashCombine(h, static_cast<uint64_t>(settings.count));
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
