/*
 * Generates strand sets made of clumps with a chosen position, spread and width, for
 * level-of-detail tests. The per-strand point counts are laid out first, which sizes the arrays,
 * and one pass over the clumps then fills them in strand order. The larger fixture derives its
 * clump specs from the clump index, so repeated calls give the same content.
 */
#include "lodFixtures.h"

namespace velloran::test {

std::shared_ptr<StrandSet> lodClumpStrands(const std::vector<LodClumpSpec>& clumps, bool channel) {
    std::vector<uint64_t> counts;
    for (const LodClumpSpec& clump : clumps)
        counts.insert(counts.end(), clump.strands, clump.points);
    auto set = std::make_shared<StrandSet>();
    // Must come before the arrays are fetched: the loops below write by index and take each
    // strand's first point from the offsets.
    set->resetTopology(counts);
    std::vector<Vec3f>& points = set->mutablePoints();
    std::vector<float>& widths = set->widths.mutate(set->arrayMutex);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
    std::vector<float> clumpIds;
    const std::vector<uint64_t>& offsets = set->offsets.get();
    // Neighbouring entries are opposite, so strands 0 and 1 cancel, as do 2 and 3, and the mean
    // stays on the base line.
    static constexpr float signs[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    uint64_t i = 0;
    for (std::size_t c = 0; c < clumps.size(); ++c) {
        const LodClumpSpec& clump = clumps[c];
        for (uint32_t k = 0; k < clump.strands; ++k, ++i) {
            ids[i] = 1000 + i;
            roots[i] = {static_cast<int32_t>(i % 2), 0.25f, 0.5f};
            clumpIds.push_back(static_cast<float>(c));
            const Vec3f offset{signs[k % 4][0] * clump.spread, 0.0f,
                               signs[k % 4][1] * clump.spread};
            for (uint64_t j = 0; j < clump.points; ++j) {
                // A strand of one point stays at the base height; the division would otherwise be
                // by zero. Four points rise by a third of 0.1 each.
                const float up = clump.points > 1 ? 0.1f * static_cast<float>(j) /
                                                        static_cast<float>(clump.points - 1)
                                                  : 0.0f;
                points[offsets[i] + j] = clump.base + offset + Vec3f{0.0f, up, 0.0f};
                widths[offsets[i] + j] = clump.width;
            }
        }
    }
    if (channel)
        set->addStrandChannel("clumpId", 0.0f) = clumpIds;
    return set;
}

std::shared_ptr<StrandSet> thousandClumps(bool channel) {
    std::vector<LodClumpSpec> clumps(1000);
    for (uint32_t c = 0; c < 1000; ++c) {
        LodClumpSpec& clump = clumps[c];
        // Clump 0 has 3 strands, clump 1 has 60 + 37 = 97. The multipliers here and below scatter
        // sizes, spreads and widths over their ranges instead of letting them grow together with
        // the index.
        clump.strands = c % 7 == 0 ? 3 : 60 + (c * 37) % 360;
        clump.points = 4 + c % 8;
        clump.spread = 0.001f + 0.019f * static_cast<float>((c * 13) % 100) / 99.0f;
        clump.width = 0.0002f + 0.0018f * static_cast<float>((c * 29) % 50) / 49.0f;
        clump.base = {0.05f * static_cast<float>(c % 32), 0.0f, 0.05f * static_cast<float>(c / 32)};
    }
    return lodClumpStrands(clumps, channel);
}

std::shared_ptr<StrandSet> sameContent(const StrandSet& strands) {
    return std::make_shared<StrandSet>(strands);
}

} // namespace velloran::test
