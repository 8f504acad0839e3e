/*
 * Summarises a card's strands as eight mean colours from root to tip and one mean iridescence per
 * card edge. Both functions walk card.strandIndices, ask StrandShading for values at the same
 * eight parameters and divide the sums by what was really added. Long lists are thinned by
 * samplingStep, except where a feather's sides are told apart.
 */
#include "cards/cardColorSamples.h"

#include "cards/StrandShading.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

constexpr int kColorSamples = 8;

// Large cards are summarised from about 64 strands spread evenly over the list.
std::size_t samplingStep(std::size_t strandCount) {
    // The division rounds down, so the number of samples varies: 128 strands give step 2 and 64
    // samples, 191 still step 2 but 96 samples, 192 step 3 and 64 again.
    return strandCount >= 128 ? strandCount / 64 : 1;
}

// The 7 is kColorSamples - 1, which puts the last sample exactly on the tip; the two must change
// together.
float sampleParameter(int i) { return static_cast<float>(i) / 7.0f; }

} // namespace

std::vector<Vec3f> cardColorSamples(const CardMesh::Card& card, const StrandSet& strands,
                                    const StrandShading& shading) {
    const std::vector<uint64_t>& indices = card.strandIndices;
    if (indices.empty())
        return {};
    std::vector<Vec3f> samples(kColorSamples);
    const std::size_t step = samplingStep(indices.size());
    // Counted in the loop because the step doesn't fix the number of samples; the list isn't empty
    // here, so it ends at 1 or more and can divide.
    std::size_t used = 0;
    for (std::size_t p = 0; p < indices.size(); p += step, ++used)
        for (int i = 0; i < kColorSamples; ++i)
            samples[static_cast<std::size_t>(i)] +=
                shading.colorAt(strands, indices[p], sampleParameter(i));
    for (Vec3f& s : samples)
        s = s / static_cast<float>(used);
    return samples;
}

std::array<float, 2> cardEdgeIridescence(const CardMesh::Card& card, const StrandSet& strands,
                                         const StrandShading& shading) {
    const std::vector<uint64_t>& indices = card.strandIndices;
    if (shading.iridescence.empty() || indices.empty())
        return {0.0f, 0.0f};
    const std::vector<float>* sides = nullptr;
    if (card.featherIndex >= 0) {
        sides = strands.strandChannel("side");
        // A channel with any other length doesn't hold one value per strand, so the card is
        // treated as having no sides.
        if (sides != nullptr && sides->size() != strands.strandCount())
            sides = nullptr;
    }
    // With sides every strand is read, since a fixed stride over the list could favour one vane.
    const std::size_t step = sides != nullptr ? 1 : samplingStep(indices.size());
    double sums[2] = {0.0, 0.0};
    std::size_t counts[2] = {0, 0};
    for (std::size_t p = 0; p < indices.size(); p += step) {
        const uint64_t strand = indices[p];
        const float side = sides != nullptr && strand < sides->size() ? (*sides)[strand] : 0.0f;
        // The negated tests let the middle count twice: side -1 goes to the negative edge, 1 to
        // the positive, and 0, like the default without sides, to both.
        const bool negative = !(side > 0.5f);
        const bool positive = !(side < -0.5f);
        for (int i = 0; i < kColorSamples; ++i) {
            const float v = shading.iridescenceAt(strands, strand, sampleParameter(i));
            if (negative) {
                sums[0] += v;
                ++counts[0];
            }
            if (positive) {
                sums[1] += v;
                ++counts[1];
            }
        }
    }
    // An edge that no strand counted toward, such as the positive one when all sides are -1, gets
    // 0 instead of 0 / 0.
    return {counts[0] > 0 ? static_cast<float>(sums[0] / static_cast<double>(counts[0])) : 0.0f,
            counts[1] > 0 ? static_cast<float>(sums[1] / static_cast<double>(counts[1])) : 0.0f};
}

} // namespace velloran
