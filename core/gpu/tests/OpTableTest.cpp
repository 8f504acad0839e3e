/*
 * Pins down the table that says which operator types run on the GPU, under which kind number, and
 * which parameters are read there. A type can be listed without running: Cards is look-only, and
 * Sculpt has readable parameters but no kind.
 */
#include "gpu/OpTable.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

TEST(OpTableTest, KindsOfTypes) {
    struct Case {
        const char* type;
        bool runs;
        uint32_t kind;
    };
    for (const Case& c :
         {Case{"Wet", true, 2}, Case{"Clump", true, 2}, Case{"Merge", true, 27},
          Case{"MeshCut", true, 26}, Case{"Sculpt", false, 0}, Case{"HairColor", false, 0},
          Case{"Scatter", false, 0}, Case{"interpolate", false, 0}}) {
        // The kind is compared just for types that run. Names match by exact case, so
        // "interpolate" is refused.
        uint32_t kind = 0;
        EXPECT_EQ(gpuKindOf(c.type, kind), c.runs) << c.type;
        if (c.runs) {
            EXPECT_EQ(kind, c.kind) << c.type;
        }
    }
}

TEST(OpTableTest, LookOnlyTypesAndParams) {
    ASSERT_NE(opTableEntry("Cards"), nullptr);
    EXPECT_TRUE(opTableEntry("Cards")->lookOnly);
    EXPECT_FALSE(opTableEntry("Cards")->runsOnGpu);
    EXPECT_FALSE(opTableEntry("Clump")->lookOnly);
    EXPECT_EQ(opTableEntry("Scatter"), nullptr);
    EXPECT_TRUE(gpuReadsParam("Clump", "seed"));
    EXPECT_FALSE(gpuReadsParam("Interpolate", "affect"));
    EXPECT_TRUE(gpuReadsParam("Blend", "mix"));
    EXPECT_TRUE(gpuReadsParam("Sculpt", "strength"));
    EXPECT_TRUE(isVectorParam("Transform", "pivot"));
    EXPECT_TRUE(isRampParam("Curl", "frequencyProfile"));
    EXPECT_FALSE(isRampParam("Curl", "weightDirection"));
    EXPECT_EQ(opTableEntry("Length")->numberParams.size(), 6u);
}

TEST(OpTableTest, IsBuiltOnce) {
    // Equal addresses show that repeated calls return one shared table.
    EXPECT_EQ(&opTable(), &opTable());
    EXPECT_EQ(opTable().size(), buildOpTable().size());
}

} // namespace
} // namespace velloran::gpu
