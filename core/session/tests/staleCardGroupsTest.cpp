/*
 * Compares the strand hashes recorded in a card manifest with those of the current groups to find
 * which bakes are out of date.
 */
#include "session/staleCardGroups.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

CardGroup groupOf(const std::string& name, uint64_t hash) {
    CardGroup group;
    group.name = name;
    group.strandHash = hash;
    return group;
}

TEST(StaleCardGroups, AGroupIsStaleOnlyAgainstARecordedBake) {
    const std::vector<CardGroup> groups = {groupOf("cards", 42), groupOf("cards", 43),
                                           groupOf("other", 42)};
    struct Case {
        const char* manifest;
        std::vector<bool> stale;
        bool made;
    };
    // With "cards:42" recorded, the first group matches, the second has hash 43 and "other" has no
    // record, so the last two are stale. Without a coverage file or any recorded strands, nothing
    // is stale.
    const Case cases[] = {
        {"Coverage=c/Coverage.tga;Strands=cards:42", {false, true, true}, true},
        {"Coverage=;Strands=cards:42", {false, false, false}, false},
        {"Coverage=c/Coverage.tga", {false, false, false}, true},
        {"Coverage=c/Coverage.tga;Strands=", {false, false, false}, true},
        {"Strands=cards:43", {false, false, false}, false},
    };
    for (const Case& c : cases) {
        const auto maps = parseCardMaps(c.manifest);
        EXPECT_EQ(staleCardGroups(maps, groups), c.stale) << c.manifest;
        EXPECT_EQ(cardBakeMade(maps), c.made) << c.manifest;
    }
}

} // namespace
} // namespace velloran
