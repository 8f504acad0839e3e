/*
 * Checks that bracketSamples turns a time into two sample indices and a blend factor, with times
 * outside the range held at the first or last sample and times very near a sample snapped to it.
 */
#include "exchange/SampleBracket.h"

#include "exchange/alembic/TimeSampling.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(SampleBracketTest, TimesPickOneSampleOrABlendOfTwo) {
    // Samples 0, 1 and 2 lie at 1.0, 1.5 and 2.0, so 1.125 gives alpha 0.125 / 0.5 = 0.25.
    const abc::TimeSampling uniform = abc::TimeSampling::uniform(0.5, 1.0);
    // Uneven steps: 0.625 lies 0.375 into the 0.75 between samples 1 and 2, so alpha is 0.5.
    const abc::TimeSampling acyclic = abc::TimeSampling::acyclic({0.0, 0.25, 1.0});
    const struct {
        const char* name;
        const abc::TimeSampling& sampling;
        std::size_t count;
        double time;
        int64_t index0;
        int64_t index1;
        double alpha;
    } cases[] = {
        {"one sample", uniform, 1, 7.0, 0, 0, 0.0},
        {"no sample", uniform, 0, 7.0, 0, 0, 0.0},
        {"on a sample", uniform, 3, 1.5, 1, 1, 0.0},
        {"a quarter of the way", uniform, 3, 1.125, 0, 1, 0.25},
        {"within 1e-7 after a sample", uniform, 3, 1.5 + 5e-8, 1, 1, 0.0},
        {"within 1e-7 before a sample", uniform, 3, 1.5 - 5e-8, 1, 1, 0.0},
        {"before the first", uniform, 3, -4.0, 0, 0, 0.0},
        {"after the last", uniform, 3, 9.0, 2, 2, 0.0},
        {"acyclic, between the last two", acyclic, 3, 0.625, 1, 2, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleBracket bracket = bracketSamples(c.sampling, c.count, c.time);
        EXPECT_EQ(bracket.index0, c.index0);
        EXPECT_EQ(bracket.index1, c.index1);
        EXPECT_DOUBLE_EQ(bracket.alpha, c.alpha);
    }
}

} // namespace
} // namespace velloran
