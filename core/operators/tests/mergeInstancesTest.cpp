/*
 * Checks the two halves of merging instance sets: sameInstanceSpec decides whether two specs count
 * as equal, and mergeInstances uses such equality to leave out what a already has. The merge
 * returns a's own pointer when nothing is added and otherwise builds a new set, so a can stay
 * shared.
 */
#include "operators/mergeInstances.h"

#include "strands/InstanceSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace velloran {
namespace {

InstanceSpec specOn(uint64_t strandId, int32_t material = -1) {
    InstanceSpec spec;
    spec.strandId = strandId;
    spec.material = material;
    return spec;
}

// The sets share one prototype name, so specs built by specOn differ only in strand id and
// material.
std::shared_ptr<InstanceSet> setOf(InstanceSpecList specs) {
    auto set = std::make_shared<InstanceSet>();
    set->prototypes = {"leaf"};
    set->specs = std::move(specs);
    return set;
}

TEST(SameInstanceSpec, ComparesTheLeadingFieldsAndPrototypeNamesOnly) {
    const auto base = setOf({specOn(3)});
    struct Case {
        const char* what;
        std::function<void(InstanceSet&, InstanceSpec&)> change;
        bool same;
    };
    const Case cases[] = {
        {"unchanged", [](InstanceSet&, InstanceSpec&) {}, true},
        {"strand id", [](InstanceSet&, InstanceSpec& s) { s.strandId = 4; }, false},
        {"seed", [](InstanceSet&, InstanceSpec& s) { s.seed = 1; }, false},
        {"prototype name", [](InstanceSet& set, InstanceSpec&) { set.prototypes = {"twig"}; },
         false},
        {"same name at another index",
         [](InstanceSet& set, InstanceSpec& s) {
             // Index 1 here names "leaf", as the unchanged spec does in the base set: names are
             // compared, not indices.
             set.prototypes = {"twig", "leaf"};
             s.prototype = 1;
         },
         true},
        {"t", [](InstanceSet&, InstanceSpec& s) { s.t = 0.5f; }, false},
        {"orient", [](InstanceSet&, InstanceSpec& s) { s.orient = 1; }, false},
        {"direction", [](InstanceSet&, InstanceSpec& s) { s.direction.x = 1.0f; }, false},
        {"spin", [](InstanceSet&, InstanceSpec& s) { s.spin = 1.0f; }, false},
        {"spin -0", [](InstanceSet&, InstanceSpec& s) { s.spin = -0.0f; }, true},
        {"scale", [](InstanceSet&, InstanceSpec& s) { s.scale = 2.0f; }, false},
        {"offset", [](InstanceSet&, InstanceSpec& s) { s.offset = 1.0f; }, false},
        {"a later field", [](InstanceSet&, InstanceSpec& s) { s.material = 3; }, true},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy, so no change leaks into the next one or into the base.
        InstanceSet other = *base;
        c.change(other, other.specs[0]);
        EXPECT_EQ(sameInstanceSpec(*base, base->specs[0], other, other.specs[0]), c.same) << c.what;
    }
    InstanceSet notANumber = *base;
    // NaN differs from itself, so a spec with a NaN t doesn't even match itself, while -0 and 0
    // spin above do match.
    notANumber.specs[0].t = std::nanf("");
    EXPECT_FALSE(
        sameInstanceSpec(notANumber, notANumber.specs[0], notANumber, notANumber.specs[0]));
}

TEST(MergeInstances, KeepsAsSetWhenBAddsNothingAndAppendsBsRemainingSpecsRenamed) {
    const auto a = setOf({specOn(1), specOn(2)});
    EXPECT_EQ(mergeInstances(a, nullptr, {}), a);
    EXPECT_EQ(mergeInstances(a, a, {}), a);
    EXPECT_EQ(mergeInstances(a, setOf({specOn(1)}), {}), a) << "equal leading specs";

    // b's first spec equals a's first and is left out; the one on strand 7 is new. So the merge
    // gives strands 1, 2 and 70, the last renamed through the map {7, 70}.
    auto b = setOf({specOn(1), specOn(7, 0)});
    b->materials = {"bark"};
    b->hideStrands = true;
    const auto merged = mergeInstances(a, b, {{7, 70}});
    ASSERT_EQ(merged->specs.size(), 3u);
    EXPECT_EQ(merged->specs[2].strandId, 70u);
    EXPECT_EQ(merged->specs[2].material, 0) << "b's material travels with its spec";
    EXPECT_EQ(merged->materials, std::vector<std::string>{"bark"});
    EXPECT_TRUE(merged->hideStrands);
    EXPECT_EQ(a->specs.size(), 2u) << "a's set is never changed";

    // With no a, both of b's specs are taken, and an empty map leaves their strand ids as they
    // were.
    const auto fromNothing = mergeInstances(nullptr, b, {});
    ASSERT_EQ(fromNothing->specs.size(), 2u);
    EXPECT_EQ(fromNothing->specs[0].strandId, 1u);
}

} // namespace
} // namespace velloran
