/*
 * Checks that instance specs are turned into strand indices by id.
 */
#include "display/instanceStrandIndices.h"

#include "displayFixtures.h"
#include "strands/InstanceSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(instanceStrandIndices, TheStrandsSomeSpecNamesInStrandOrder) {
    const auto strands = test::countedStrands({2, 2, 2, 2, 2});
    EXPECT_TRUE(instanceStrandIndices(*strands).empty());
    auto set = std::make_shared<InstanceSet>();
    // Ids 103 and 101 belong to strands 3 and 1. The repeated 101 counts once, 999 matches no
    // strand, and the result is ascending despite the spec order.
    for (const uint64_t id : {103u, 101u, 101u, 999u}) {
        InstanceSpec spec;
        spec.strandId = id;
        set->specs.push_back(spec);
    }
    strands->instances = set;
    EXPECT_EQ(instanceStrandIndices(*strands), (std::vector<uint64_t>{1, 3}));
}

} // namespace
} // namespace velloran
