/*
 * Checks how a card's strands are summed up into eight colour samples along its length and one
 * iridescence value per edge. Each test builds a small StrandSet, derives a StrandShading from it
 * and passes both with a card that lists strand indices. The strand values are chosen so that the
 * expected means can be worked out by hand.
 */
#include "cards/cardColorSamples.h"

#include "cardFixtures.h"
#include "cards/StrandShading.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// n two-point strands whose red grows with the strand index and whose point iridescence is the
// strand index / 1000 at the root and twice that at the tip.
StrandSet coloredStrands(std::size_t n) {
    // Strands go in first and channels after, so that each channel gets its full size. Point
    // values are stored strand after strand, two per strand: 2 * s is the root and 2 * s + 1 the
    // tip.
    StrandSet set;
    std::vector<float> red;
    for (std::size_t s = 0; s < n; ++s) {
        set.addStrand(s, {{0, 0, 0}, {0, 1, 0}}, {}, {});
        red.push_back(static_cast<float>(s) / static_cast<float>(n));
    }
    set.addStrandChannel("colorR", 0.0f) = red;
    set.addStrandChannel("colorG", 0.5f);
    set.addStrandChannel("colorB", 0.5f);
    std::vector<float>& iridescence = set.addPointChannel("iridescence", 0.0f);
    for (std::size_t s = 0; s < n; ++s) {
        iridescence[2 * s] = static_cast<float>(s) / 1000.0f;
        iridescence[2 * s + 1] = 2.0f * static_cast<float>(s) / 1000.0f;
    }
    return set;
}

// A card over strands 0 to n - 1 with no row geometry, which the summaries do not need.
CardMesh::Card cardOf(std::size_t n) {
    CardMesh::Card card;
    for (uint64_t s = 0; s < n; ++s)
        card.strandIndices.push_back(s);
    return card;
}

TEST(CardColorSamples, SummariseLargeCardsFromAboutSixtyFourStrands) {
    // The step is strands / 64 rounded down, but at least 1. 127 strands are still all used, 128
    // give every second one (64), and 200 give every third (67).
    struct Case {
        std::size_t strands;
        std::size_t step;
    };
    for (const Case& c : {Case{127, 1}, Case{128, 2}, Case{200, 3}, Case{1, 1}}) {
        SCOPED_TRACE(c.strands);
        const StrandSet set = coloredStrands(c.strands);
        const StrandShading shading(set, {0.3f, 0.2f, 0.12f});
        const CardMesh::Card card = cardOf(c.strands);
        Vec3f mean;
        float iridescence = 0.0f;
        std::size_t used = 0;
        // Repeats the choice of strands, starting at strand 0. Red and iridescence both grow with
        // the index, so another choice would shift the means.
        for (std::size_t s = 0; s < c.strands; s += c.step, ++used) {
            mean += shading.strandColors[s];
            // The mean of root s / 1000 and tip 2 * s / 1000.
            iridescence += 1.5f * static_cast<float>(s) / 1000.0f;
        }
        mean = mean / static_cast<float>(used);
        const std::vector<Vec3f> samples = cardColorSamples(card, set, shading);
        ASSERT_EQ(samples.size(), 8u);
        // A strand has one colour along its length, so the eight samples all equal the card's
        // mean.
        for (const Vec3f& sample : samples)
            EXPECT_TRUE(vec3Near(sample, mean, 1e-5f));
        const std::array<float, 2> edges = cardEdgeIridescence(card, set, shading);
        EXPECT_NEAR(edges[0], iridescence / static_cast<float>(used), 1e-5f);
        // Exact equality: without vanes a single mean is used for both edges.
        EXPECT_EQ(edges[0], edges[1]);
    }
}

TEST(CardColorSamples, CardsWithoutStrandsOrColours) {
    const StrandSet set = coloredStrands(4);
    const StrandShading shading(set, {});
    // A card without strands has no samples at all rather than eight default ones, while its
    // iridescence is zero.
    EXPECT_TRUE(cardColorSamples(CardMesh::Card{}, set, shading).empty());
    EXPECT_EQ(cardEdgeIridescence(CardMesh::Card{}, set, shading), (std::array<float, 2>{0, 0}));

    StrandSet plain;
    plain.addStrand(0, {{0, 0, 0}, {0, 1, 0}}, {}, {});
    // The set has no colour channels, so the colour given here stands in for each strand.
    const StrandShading fallback(plain, {0.3f, 0.2f, 0.12f});
    const CardMesh::Card card = cardOf(1);
    EXPECT_EQ(cardColorSamples(card, plain, fallback),
              std::vector<Vec3f>(8, Vec3f{0.3f, 0.2f, 0.12f}));
    EXPECT_EQ(cardEdgeIridescence(card, plain, fallback), (std::array<float, 2>{0, 0}));
}

TEST(CardColorSamples, FeatherCardsSplitTheirIridescenceByVane) {
    StrandSet set;
    std::vector<float> iridescence;
    // Negative vane 0.2, shaft 0.4, positive vane 0.9, every point.
    for (float value : {0.2f, 0.4f, 0.9f}) {
        set.addStrand(set.strandCount(), {{0, 0, 0}, {0, 1, 0}}, {}, {});
        iridescence.insert(iridescence.end(), {value, value});
    }
    set.addPointChannel("iridescence", 0.0f) = iridescence;
    CardMesh::Card card = cardOf(3);
    card.featherIndex = 0;

    // The shaft counts towards both vanes: (0.2 + 0.4) / 2 = 0.3 and (0.4 + 0.9) / 2 = 0.65. When
    // the sides cannot be used, or the card is no feather, both edges get the mean of all three,
    // 1.5 / 3 = 0.5.
    struct Case {
        const char* name;
        std::vector<float> sides; // empty: no "side" channel
        bool feather;
        std::array<float, 2> expected;
    };
    const Case cases[] = {
        {"vanes", {-1.0f, 0.0f, 1.0f}, true, {0.3f, 0.65f}},
        {"no side channel", {}, true, {0.5f, 0.5f}},
        {"side channel of another size", {-1.0f, 0.0f}, true, {0.5f, 0.5f}},
        {"hair card", {-1.0f, 0.0f, 1.0f}, false, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so that a "side" channel does not carry over into the next one.
        StrandSet withSides = set;
        // The assignment replaces the whole channel, so the two-entry case leaves it shorter than
        // the three strands. Such a channel has to be treated as missing.
        if (!c.sides.empty())
            withSides.addStrandChannel("side", 0.0f) = c.sides;
        card.featherIndex = c.feather ? 0 : -1;
        const StrandShading shading(withSides, {});
        const std::array<float, 2> edges = cardEdgeIridescence(card, withSides, shading);
        EXPECT_NEAR(edges[0], c.expected[0], 1e-6f);
        EXPECT_NEAR(edges[1], c.expected[1], 1e-6f);
    }
}

} // namespace
} // namespace velloran
