/*
 * Checks that makeScalpHistory keeps its step and frames, cuts surplus times to the frame count,
 * and hashes the content so that equal inputs agree and a change of step, frames or times shows.
 */
#include "strands/ScalpHistory.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

std::vector<std::vector<Vec3f>> threeFrames() {
    return {{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}, {{0, 2, 0}, {1, 2, 0}}};
}

TEST(ScalpHistory, KeepsItsInputsAndCutsTimesToTheFrames) {
    const auto history = makeScalpHistory(1.0 / 24, threeFrames(), {1, 2, 3, 4, 5});
    EXPECT_EQ(history->step, 1.0 / 24);
    EXPECT_EQ(history->frames, threeFrames());
    EXPECT_EQ(history->times, (std::vector<double>{1, 2, 3}));
    // Five times against three frames leave {1, 2, 3}, and the hash must come from that cut list,
    // not from the list passed in.
    EXPECT_EQ(history->hash, makeScalpHistory(1.0 / 24, threeFrames(), {1, 2, 3})->hash);

    const auto two = makeScalpHistory(1.0 / 24, threeFrames(), {1, 2});
    EXPECT_EQ(two->times, (std::vector<double>{1, 2}));
    EXPECT_NE(two->hash, history->hash);
}

TEST(ScalpHistory, HashSeesEveryField) {
    const uint64_t base = makeScalpHistory(0.5, threeFrames(), {1, 2, 3})->hash;
    EXPECT_EQ(makeScalpHistory(0.5, threeFrames(), {1, 2, 3})->hash, base);

    // -0.0f compares equal to 0.0f, so a hash that tells them apart sees the bits.
    auto negativeZero = threeFrames();
    negativeZero[1][0].x = -0.0f;
    // The six points keep their order while the frame sizes go from 2, 2, 2 to 3, 1, 2.
    auto regrouped = threeFrames();
    regrouped[0].push_back(regrouped[1].front());
    regrouped[1].erase(regrouped[1].begin());
    const uint64_t changed[] = {
        makeScalpHistory(0.25, threeFrames(), {1, 2, 3})->hash,
        makeScalpHistory(0.5, negativeZero, {1, 2, 3})->hash,
        makeScalpHistory(0.5, regrouped, {1, 2, 3})->hash,
        makeScalpHistory(0.5, threeFrames(), {1, 2, 4})->hash,
        makeScalpHistory(0.5, threeFrames(), {})->hash,
    };
    for (std::size_t i = 0; i < std::size(changed); ++i)
        EXPECT_NE(changed[i], base) << i;
}

} // namespace
} // namespace velloran
