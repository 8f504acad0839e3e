/*
 * Checks how two versions of a strand set are compared: strandChangesBetween lists the strands
 * that differ, or gives null when that cannot be told, and attributesOnlyChange tells whether the
 * points were left alone. Each case edits a fresh copy of one base set and compares the copy with
 * the base.
 */
#include "graph/strandChangesBetween.h"

#include "GraphTestOperators.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// One edit of a copied strand set and what both comparisons should say about it.
struct Case {
    std::string name;
    std::function<void(StrandSet&)> edit;
    // Null when the changes cannot be known.
    bool known;
    // Strand indices in ascending order; not compared when known is false.
    std::vector<uint32_t> changed;
    bool attributesOnly;
};

TEST(StrandChangesBetween, ListsTheStrandsWhoseBytesDiffer) {
    // The channels are added before any copy is made, so both versions have them and a case
    // changes only what its edit touches.
    std::shared_ptr<StrandSet> older = graphtest::makeStrands(6000, 4);
    older->addStrandChannel("clumpId", 0.0f);
    older->addPointChannel("tubeU", 0.5f);
    // Bytes are compared, not values: -0.0 equals 0.0 as a float but still marks strand 0. Points
    // rewritten with equal bytes list no strand, yet do not count as an attributes-only change.
    // Edits to channel defaults, the set of channels, the presence of widths or the ids give null,
    // as they cannot be put down to single strands.
    const std::vector<Case> cases = {
        {"one point of strand 5000",
         [](StrandSet& s) { s.mutableStrandPoints(5000)[2].z = 1.0f; },
         true,
         {5000},
         false},
        // Strand 0 lies at x 0.0 in the fixture.
        {"a coordinate turned to -0.0",
         [](StrandSet& s) { s.mutableStrandPoints(0)[1].x = -0.0f; },
         true,
         {0},
         false},
        {"points rewritten with the same bytes",
         [](StrandSet& s) { s.mutableStrandPoints(9)[1].y += 0.0f; },
         true,
         {},
         false},
        {"a per-strand value",
         [](StrandSet& s) { (*s.mutableStrandChannel("clumpId"))[4095] = 2.0f; },
         true,
         {4095},
         true},
        {"a per-point value and a width",
         [](StrandSet& s) {
             (*s.mutablePointChannel("tubeU"))[4 * 4096] = 0.0f;
             // With 4 points per strand this is index 23999, the last point of strand 5999; the
             // line before writes the first point of strand 4096.
             s.widths.mutate(s.arrayMutex)[4 * 5999 + 3] = 0.25f;
         },
         true,
         {4096, 5999},
         true},
        {"a channel default",
         [](StrandSet& s) { s.strandChannels["clumpId"].defaultValue = 1.0f; },
         false,
         {},
         false},
        {"a new channel",
         [](StrandSet& s) { s.addStrandChannel("extra", 0.0f); },
         false,
         {},
         false},
        {"widths dropped", [](StrandSet& s) { s.widths.reset(); }, false, {}, false},
        {"other ids", [](StrandSet& s) { s.ids.mutate(s.arrayMutex)[3] = 1; }, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto newer = std::make_shared<StrandSet>(*older);
        c.edit(*newer);
        const auto changes = strandChangesBetween(std::shared_ptr<const StrandSet>(older),
                                                  std::shared_ptr<const StrandSet>(newer));
        // Must hold before the result is dereferenced below.
        ASSERT_EQ(changes != nullptr, c.known);
        if (c.known) {
            EXPECT_FALSE(changes->all);
            EXPECT_EQ(changes->strands, c.changed);
        }
        EXPECT_EQ(attributesOnlyChange(std::shared_ptr<const StrandSet>(older),
                                       std::shared_ptr<const StrandSet>(newer)),
                  c.attributesOnly);
    }
}

TEST(StrandChangesBetween, SameObjectsAndOtherValues) {
    const std::shared_ptr<const StrandSet> strands = graphtest::makeStrands(3, 2);
    // The same object on both sides gives the shared "no changes" result, not null, which stands
    // for unknown.
    EXPECT_EQ(strandChangesBetween(strands, strands), noStrandChanges());
    EXPECT_TRUE(attributesOnlyChange(strands, strands));
    // An empty port value on either side has no strands to compare, so the changes are unknown.
    EXPECT_EQ(strandChangesBetween(strands, PortValue{}), nullptr);
    EXPECT_EQ(strandChangesBetween(PortValue{}, strands), nullptr);
    EXPECT_FALSE(attributesOnlyChange(PortValue{}, strands));
    // A copy sharing every array differs nowhere.
    const auto copy = std::make_shared<const StrandSet>(*strands);
    EXPECT_TRUE(strandChangesBetween(strands, copy)->nothingChanged());
}

} // namespace
} // namespace velloran
