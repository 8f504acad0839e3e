/*
 * Compares pairs of tube specs that differ in one respect at a time, built-in shapes first and
 * custom outlines after. It pins what counts as a difference and what is left out.
 */
#include "brush/tubesEqual.h"

#include "guides/CustomTubeShape.h"
#include "guides/TubeSpec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(tubesEqual, ComparesTheOutlineAndTheThreeLists) {
    const TubeSpec plain;
    EXPECT_TRUE(tubesEqual(plain, plain));
    TubeSpec ribbon;
    ribbon.shape = 1;
    EXPECT_FALSE(tubesEqual(plain, ribbon));
    TubeSpec wider;
    wider.width = {0.1f, 0.1f, 0.1f};
    EXPECT_FALSE(tubesEqual(plain, wider)) << "lists of another length";
    TubeSpec withNan;
    // A NaN equals nothing, itself included, so even one and the same spec compares unequal.
    withNan.twist = {NAN};
    EXPECT_FALSE(tubesEqual(withNan, withNan));
    TubeSpec rolled;
    rolled.extraTwist = {1.0f};
    EXPECT_TRUE(tubesEqual(plain, rolled)) << "the derived roll is not compared";

    const auto leaf = makeCustomTubeShape("leaf", {{-1, -1}, {1, -1}, {0, 1}}, false);
    TubeSpec a;
    a.custom = leaf;
    TubeSpec b;
    // Built by a second call, so the match has to come from name and hash, not from sharing one
    // pointer.
    b.custom = makeCustomTubeShape("leaf", {{-1, -1}, {1, -1}, {0, 1}}, false);
    EXPECT_TRUE(tubesEqual(a, b)) << "same name and identity";
    b.custom = makeCustomTubeShape("leaf2", {{-1, -1}, {1, -1}, {0, 1}}, false);
    EXPECT_FALSE(tubesEqual(a, b));
    EXPECT_FALSE(tubesEqual(a, plain));
}

} // namespace
} // namespace velloran
