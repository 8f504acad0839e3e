/*
 * Checks how readSimSettings turns a ParamSet into SimSettings and which differences reach hash().
 * SimCache drops its frames when that hash changes, so a setting belongs in it only if it alters
 * the motion.
 */
#include "simulation/SimSettings.h"

#include "graph/ParamSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

// Every parameter but the named one keeps its default, so a hash unlike the default's is due to
// that parameter alone.
uint64_t hashWith(const std::string& name, ParamValue value) {
    ParamSet params;
    params.set(name, std::move(value));
    return readSimSettings(params).hash();
}

TEST(SimSettings, AnEmptyParamSetReadsAsTheDefaults) {
    const SimSettings read = readSimSettings(ParamSet{});
    const SimSettings defaults;
    EXPECT_EQ(read.hash(), defaults.hash());
    EXPECT_EQ(read.startFrame, 1);
    EXPECT_TRUE(read.live);
    EXPECT_EQ(read.mapsKey, 0u);
    ASSERT_EQ(read.rootStiffnessProfile.keys.size(), 2u);
    EXPECT_FLOAT_EQ(read.rootStiffnessProfile.keys[1].position, 0.2f);
}

TEST(SimSettings, OnlyCachedCacheModeTurnsLiveOff) {
    ParamSet params;
    params.set("cacheMode", std::string("cached"));
    EXPECT_FALSE(readSimSettings(params).live);
    // The match is case sensitive: Cached leaves live on.
    params.set("cacheMode", std::string("Cached"));
    EXPECT_TRUE(readSimSettings(params).live);
}

TEST(SimSettings, HashIgnoresWhatDoesNotChangeTheMotion) {
    const uint64_t base = SimSettings{}.hash();
    struct Case {
        const char* name;
        ParamValue value;
        bool changes;
    };
    // waterLevel and volumeCellSize are set while water and volume are still at their defaults,
    // off, so they have nothing to act on.
    const Case cases[] = {
        {"cacheMode", std::string("cached"), false},
        {"waterLevel", 3.0, false},
        {"volumeCellSize", 4.0, false},
        {"water", true, true},
        {"rain", 0.5, true},
        {"bend", 0.7, true},
        {"startFrame", 5LL, true},
        {"mass", 2.0, true},
        {"groomedUnderGravity", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashWith(c.name, c.value) != base, c.changes) << c.name;
}

TEST(SimSettings, ANanPointParameterCountsAsSet) {
    SimSettings nan;
    // NaN compares unequal to every number, itself included, and has to be noticed all the same.
    nan.mass = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(nan.hash(), SimSettings{}.hash());
}

TEST(SimSettings, AMapReferenceEntersMapsKeyAndTheHash) {
    MapRef map;
    map.kind = MapSource::attribute;
    map.source = "dampingMap";
    ParamSet params;
    params.set("damping", map);
    const SimSettings mapped = readSimSettings(params);
    EXPECT_NE(mapped.mapsKey, 0u);
    EXPECT_NE(mapped.hash(), SimSettings{}.hash());
    // The key covers the map's source, not just that damping has a map.
    map.source = "otherMap";
    params.set("damping", map);
    EXPECT_NE(readSimSettings(params).mapsKey, mapped.mapsKey);
}

} // namespace
} // namespace velloran
