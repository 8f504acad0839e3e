/*
 * Checks a strand set's topology hash against one computed by hand, the colour test against what
 * buildHairBuffers decides, and that the partial upload switch keeps its first value. The first
 * two tests work on small fixture strand sets. The last depends on its process environment:
 * EXPECTED_PARTIAL_UPLOADS must be set, and nothing may have called partialUploadsEnabled()
 * earlier with another value in place.
 */
#include "app/lookdev/partialUploadChecks.h"

#include "app/lookdev/HairBuffers.h"
#include "hairChannelFixtures.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

TEST(HairTopologyHash, IsTheStrandCountXorTheOffsetsHash) {
    const StrandSet set = testkit::indexedStrands({3, 2});
    // Strands of 3 and 2 points begin at 0 and 3, and the closing 5 is the point total, so two
    // strands have three offsets.
    const std::vector<uint64_t> offsets{0, 3, 5};
    EXPECT_EQ(hairTopologyHash(set), 2u ^ hashBytes(offsets.data(), 3 * sizeof(uint64_t)));
    EXPECT_NE(hairTopologyHash(set), hairTopologyHash(testkit::indexedStrands({2, 3})));

    // Positions take no part.
    StrandSet moved = set;
    moved.mutablePoints()[0] = {5, 5, 5};
    EXPECT_EQ(hairTopologyHash(moved), hairTopologyHash(set));

    const uint64_t zero = 0;
    EXPECT_EQ(hairTopologyHash(StrandSet()), hashBytes(&zero, sizeof zero));
    EXPECT_NE(hairTopologyHash(StrandSet()), 0u);

    // With no offsets at all the hash is 0, which keeps this state distinct from a default set and
    // its single zero offset.
    StrandSet emptied;
    emptied.offsets.mutate(emptied.arrayMutex).clear();
    EXPECT_EQ(hairTopologyHash(emptied), 0u);
}

TEST(HairHasColor, FollowsTheChannelRulesOfTheBuild) {
    for (const hairtest::ColorRuleCase& c : hairtest::colorRuleCases()) {
        SCOPED_TRACE(c.name);
        const StrandSet set = hairtest::colorRuleStrands(c);
        EXPECT_EQ(hairHasColor(set), c.hasColor);
        EXPECT_EQ(hairHasColor(set), buildHairBuffers(set, nullptr).hasColor);
    }
}

// Run once per value of VELLORAN_APP_PARTIAL_UPLOADS (the ctest entries
// app.lookdev.partialUploads.env.*).
TEST(PartialUploadsFromEnvironment, ReadsTheSwitchOnce) {
    const char* expected = std::getenv("EXPECTED_PARTIAL_UPLOADS");
    ASSERT_NE(expected, nullptr);
    const bool enabled = partialUploadsEnabled();
    EXPECT_EQ(enabled, std::string(expected) == "1");
    ::setenv("VELLORAN_APP_PARTIAL_UPLOADS", enabled ? "0" : "1", 1);
    EXPECT_EQ(partialUploadsEnabled(), enabled) << "a later change has no effect";
}

} // namespace
} // namespace velloran::app
