/*
 * Checks lookup by name in a map catalogue and the hash that tells two catalogues apart.
 */
#include "graph/MapCatalogValue.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Entries = std::map<std::string, MapCatalogEntry>;

TEST(MapCatalogValue, FindsAnEntryByItsExactName) {
    const MapCatalogValue catalogue{
        Entries{{"density", {"vertices", "", 1}}, {"tint", {"texture", "maps/tint.png", 4}}}};
    ASSERT_NE(catalogue.find("tint"), nullptr);
    EXPECT_EQ(*catalogue.find("tint"), (MapCatalogEntry{"texture", "maps/tint.png", 4}));
    // Case counts, and a missing or empty name gives null instead of a near match.
    EXPECT_EQ(catalogue.find("Tint"), nullptr);
    EXPECT_EQ(catalogue.find(""), nullptr);
    EXPECT_EQ(MapCatalogValue{}.find("density"), nullptr);
}

// A changed channel count must keep the hash, so it cannot be used to notice that a map went from
// 1 channel to 4.
TEST(MapCatalogValue, HashFollowsNamesKindsAndTexturesButNotChannels) {
    const Entries base{{"density", {"vertices", "", 1}}, {"tint", {"texture", "t.png", 1}}};
    const uint64_t baseHash = mapCatalogHash(base);

    struct Case {
        const char* what;
        Entries entries;
        // Whether the hash must differ from the base entries' hash.
        bool changes;
    };
    // In the last case "densit" and "yvertices" join to the same "densityvertices" as the base
    // texts; without the lengths both would hash alike.
    const Case cases[] = {
        {"same entries", base, false},
        {"four channels",
         {{"density", {"vertices", "", 4}}, {"tint", {"texture", "t.png", 1}}},
         false},
        {"renamed map",
         {{"density2", {"vertices", "", 1}}, {"tint", {"texture", "t.png", 1}}},
         true},
        {"other kind", {{"density", {"texture", "", 1}}, {"tint", {"texture", "t.png", 1}}}, true},
        {"other texture",
         {{"density", {"vertices", "", 1}}, {"tint", {"texture", "u.png", 1}}},
         true},
        {"one map fewer", {{"density", {"vertices", "", 1}}}, true},
        // Texts are folded with their lengths, so moving a byte between two texts changes it.
        {"byte moved between texts",
         {{"densit", {"yvertices", "", 1}}, {"tint", {"texture", "t.png", 1}}},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapCatalogHash(c.entries) != baseHash, c.changes) << c.what;
    // No maps at all must also be distinguishable from the base.
    EXPECT_NE(mapCatalogHash({}), baseHash);
}

} // namespace
} // namespace velloran
