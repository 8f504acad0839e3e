/*
 * Checks how a set of instances hashes itself, answers questions about its specs and merges with
 * another set. Specs refer to prototypes and materials by index into the set's name lists, so
 * appending has to merge the names first and then rewrite the indices of the incoming specs. The
 * hash has to follow what affects a spec and ignore fields that have no effect on its kind. The
 * flag queries look through the specs, and the tests put the deciding spec last to catch a scan
 * that stops early.
 */
#include "strands/InstanceSet.h"

#include "strands/hash.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran {
namespace {

TEST(InstanceSet, HashFollowsTheNamesFlagAndSpecs) {
    const InstanceSet empty;
    // The hash of an empty set is pinned to a fixed number, so a change to the hash scheme shows
    // up here even if it is consistent with itself. The check below builds on the same number.
    EXPECT_EQ(empty.hash(), 0x98386d9f19ab7470ull);
    InstanceSet names;
    // One byte with its top bit set tells signed from unsigned: as a signed char it is -1, which
    // widens to 64 one bits, while unsigned it would be 255. The expected value also fixes the
    // order, prototypes before materials.
    names.prototypes = {"\xff"};
    names.materials = {"m"};
    // Prototype bytes are signed and unprefixed, material names carry their length.
    EXPECT_EQ(names.hash(), hashString(hashCombine(0x98386d9f19ab7470ull, ~uint64_t{0}), "m"));
}

TEST(InstanceSet, EveryFieldThatCountsChangesTheHash) {
    InstanceSet base;
    base.prototypes = {"leaf"};
    base.specs.resize(2);
    const uint64_t reference = base.hash();
    // Each row changes a copy of the base and says whether the hash may move. The deform axis
    // alone must not count, and neither may the scale fields while the spec is a plain instance.
    // Negative zero equals zero in a float comparison, so it takes a hash of the bits to tell
    // those two spins apart.
    const struct {
        const char* what;
        std::function<void(InstanceSpec&)> change;
        bool changesHash;
    } cases[] = {
        {"prototype", [](InstanceSpec& s) { s.prototype = 1; }, true},
        {"strandId", [](InstanceSpec& s) { s.strandId = 1; }, true},
        {"seed", [](InstanceSpec& s) { s.seed = 1; }, true},
        {"t", [](InstanceSpec& s) { s.t = 0.5f; }, true},
        {"orient", [](InstanceSpec& s) { s.orient = 2; }, true},
        {"direction", [](InstanceSpec& s) { s.direction.z = 1.0f; }, true},
        {"spin", [](InstanceSpec& s) { s.spin = -0.0f; }, true},
        {"scale", [](InstanceSpec& s) { s.scale = 2.0f; }, true},
        {"offset", [](InstanceSpec& s) { s.offset = 1.0f; }, true},
        {"scaleByWidth", [](InstanceSpec& s) { s.scaleByWidth = true; }, true},
        {"pinToRest", [](InstanceSpec& s) { s.pinToRest = true; }, true},
        {"restDistance", [](InstanceSpec& s) { s.restDistance = 1.0f; }, true},
        {"fitStrand", [](InstanceSpec& s) { s.fitStrand = true; }, true},
        {"aspect", [](InstanceSpec& s) { s.aspect = 0.5f; }, true},
        {"restLength", [](InstanceSpec& s) { s.restLength = 1.0f; }, true},
        {"isScale", [](InstanceSpec& s) { s.isScale = true; }, true},
        {"deform", [](InstanceSpec& s) { s.deform = true; }, true},
        {"deformAxis alone", [](InstanceSpec& s) { s.deformAxis = 2; }, false},
        {"deformAxis when deformed",
         [](InstanceSpec& s) {
             s.deform = true;
             s.deformAxis = 2;
         },
         true},
        {"scale fields of an instance",
         [](InstanceSpec& s) {
             s.variant = 3;
             s.preview = 1;
             s.conform = false;
             s.material = 2;
             s.lift = 1.0f;
             s.tile = 1.0f;
             s.stack = 1.0f;
             s.aimRoot = true;
             s.followStrand = true;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstanceSet changed = base;
        // The second spec is the one changed, so a hash that took in just the first would fail the
        // rows that expect a difference.
        c.change(changed.specs[1]);
        EXPECT_EQ(changed.hash() != reference, c.changesHash);
    }

    // With isScale set, the fields ignored above have to count. The comparison therefore needs a
    // reference of its own, since setting isScale has already moved the hash away from the base.
    InstanceSet scale = base;
    scale.specs[0].isScale = true;
    const uint64_t scaleReference = scale.hash();
    const std::function<void(InstanceSpec&)> scaleChanges[] = {
        [](InstanceSpec& s) { s.variant = 3; },         [](InstanceSpec& s) { s.preview = 1; },
        [](InstanceSpec& s) { s.conform = false; },     [](InstanceSpec& s) { s.aimRoot = true; },
        [](InstanceSpec& s) { s.followStrand = true; }, [](InstanceSpec& s) { s.material = 0; },
        [](InstanceSpec& s) { s.lift = 1.0f; },         [](InstanceSpec& s) { s.tile = 1.0f; },
        [](InstanceSpec& s) { s.stack = 1.0f; }};
    for (std::size_t k = 0; k < std::size(scaleChanges); ++k) {
        InstanceSet changed = scale;
        scaleChanges[k](changed.specs[0]);
        EXPECT_NE(changed.hash(), scaleReference) << k;
    }
    InstanceSet hidden = base;
    hidden.hideStrands = true;
    EXPECT_NE(hidden.hash(), reference);
    InstanceSet renamed = base;
    renamed.prototypes[0] = "leaf2";
    EXPECT_NE(renamed.hash(), reference);
}

TEST(InstanceSet, ScalesAndStrandShapeFlagsLookAtEverySpec) {
    // The two answers are independent: pinning or fitting follows the strand shape without being a
    // scale, deforming counts as a scale without following the shape, and a scale does both.
    const struct {
        const char* what;
        std::function<void(InstanceSpec&)> change;
        bool hasScales;
        bool followsStrandShape;
    } cases[] = {
        {"plain instance", [](InstanceSpec&) {}, false, false},
        {"pinned to rest", [](InstanceSpec& s) { s.pinToRest = true; }, false, true},
        {"fitted to its strand", [](InstanceSpec& s) { s.fitStrand = true; }, false, true},
        {"scale", [](InstanceSpec& s) { s.isScale = true; }, true, true},
        {"deforming instance", [](InstanceSpec& s) { s.deform = true; }, true, false},
    };
    EXPECT_FALSE(InstanceSet{}.hasScales());
    EXPECT_FALSE(InstanceSet{}.followsStrandShape());
    for (const auto& c : cases) {
        InstanceSet set;
        set.specs.resize(3);
        c.change(set.specs[2]); // only the last spec carries the flag
        EXPECT_EQ(set.hasScales(), c.hasScales) << c.what;
        EXPECT_EQ(set.followsStrandShape(), c.followsStrandShape) << c.what;
    }
}

// Builds a spec from the two indices that appending rewrites and the strand id, which has to
// survive unchanged and so identifies the spec afterwards. The other fields keep their defaults.
InstanceSpec specOf(int32_t prototype, int32_t material, uint64_t strandId) {
    InstanceSpec spec;
    spec.prototype = prototype;
    spec.material = material;
    spec.strandId = strandId;
    return spec;
}

TEST(InstanceSet, AppendMergesNamesByNameAndRemapsTheAppendedSpecs) {
    InstanceSet ours;
    ours.prototypes = {"leaf", "twig"};
    ours.materials = {"bark"};
    ours.specs = {specOf(1, 0, 10)};
    InstanceSet theirs;
    theirs.prototypes = {"twig", "Leaf"};
    theirs.materials = {"moss", "bark"};
    theirs.hideStrands = true;
    // The first two specs use valid indices into the incoming lists. The third has a prototype and
    // a material just past or beyond the end, and the last has -1 for both.
    theirs.specs = {specOf(0, 1, 20), specOf(1, 0, 21), specOf(5, 2, 22), specOf(-1, -1, 23)};
    ours.append(theirs);
    // Existing names keep their places and new ones go to the end, so the specs already in the set
    // stay valid. Names match by case, which makes Leaf a third prototype next to leaf.
    EXPECT_EQ(ours.prototypes, (std::vector<std::string>{"leaf", "twig", "Leaf"}));
    EXPECT_EQ(ours.materials, (std::vector<std::string>{"bark", "moss"}));
    EXPECT_TRUE(ours.hideStrands);
    // Incoming prototype 0 is twig, here 1, and incoming material 1 is bark, here 0, so spec 20
    // becomes (1, 0). Spec 21 names Leaf and moss, which were appended as 2 and 1. An index
    // outside its list turns into prototype 0 or material -1.
    const struct {
        int32_t prototype;
        int32_t material;
        uint64_t strandId;
    } expected[] = {{1, 0, 10}, {1, 0, 20}, {2, 1, 21}, {0, -1, 22}, {0, -1, 23}};
    ASSERT_EQ(ours.specs.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(ours.specs[k].prototype, expected[k].prototype) << k;
        EXPECT_EQ(ours.specs[k].material, expected[k].material) << k;
        EXPECT_EQ(ours.specs[k].strandId, expected[k].strandId) << k;
    }
}

TEST(InstanceSet, AppendingASetToItselfRepeatsItsSpecsOnly) {
    InstanceSet set;
    set.prototypes = {"leaf"};
    set.materials = {"bark"};
    set.specs = {specOf(0, 0, 1)};
    // Source and target are the same object here, so the specs being read belong to the vector
    // being extended. The result has to be one repeat of the original specs, with no name added
    // twice.
    set.append(set);
    EXPECT_EQ(set.prototypes, std::vector<std::string>{"leaf"});
    EXPECT_EQ(set.materials, std::vector<std::string>{"bark"});
    ASSERT_EQ(set.specs.size(), 2u);
    EXPECT_EQ(set.specs[1].material, 0);
    EXPECT_FALSE(set.hideStrands);
}

TEST(InstanceSet, NameIndicesFindExactNamesAndAppendTheRest) {
    InstanceSet set;
    set.prototypes = {"leaf"};
    EXPECT_EQ(set.prototypeIndex("leaf"), 0u);
    // A differing case or a trailing space makes a new name, which is appended. Asking for Leaf
    // again returns 1 and leaves the list alone, so an index once handed out stays good.
    EXPECT_EQ(set.prototypeIndex("Leaf"), 1u);
    EXPECT_EQ(set.prototypeIndex("leaf "), 2u);
    EXPECT_EQ(set.prototypeIndex("Leaf"), 1u);
    EXPECT_EQ(set.prototypes, (std::vector<std::string>{"leaf", "Leaf", "leaf "}));
    EXPECT_EQ(set.materialIndex("bark"), 0u);
    EXPECT_EQ(set.materialIndex("bark"), 0u);
    EXPECT_EQ(set.materials, std::vector<std::string>{"bark"});
}

TEST(InstanceSet, AppendRemapsOutOfRangeIndicesAndReusesEqualNames) {
    InstanceSet ours;
    ours.prototypes = {"a", "b", "c"};
    ours.materials = {"m"};
    // A copy has the same name lists, so no name is added and valid indices map to themselves.
    // Prototype 7 falls back to 0, and material 3 falls back to -1, the value that an unset
    // material keeps.
    InstanceSet theirs = ours;
    theirs.specs = {specOf(7, -1, 1), specOf(2, 0, 2), specOf(1, 3, 3)};
    ours.append(theirs);
    EXPECT_EQ(ours.prototypes, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ours.materials, std::vector<std::string>{"m"});
    ASSERT_EQ(ours.specs.size(), 3u);
    EXPECT_EQ(ours.specs[0].prototype, 0);
    EXPECT_EQ(ours.specs[0].material, -1);
    EXPECT_EQ(ours.specs[1].prototype, 2);
    EXPECT_EQ(ours.specs[1].material, 0);
    EXPECT_EQ(ours.specs[2].prototype, 1);
    EXPECT_EQ(ours.specs[2].material, -1);
}

TEST(InstanceSet, HashFollowsSpecOrder) {
    InstanceSet set;
    // The two specs differ in strand id alone, so a hash that merely summed the specs would miss
    // the swap.
    set.specs = {specOf(0, -1, 1), specOf(0, -1, 2)};
    InstanceSet swapped = set;
    std::swap(swapped.specs[0], swapped.specs[1]);
    EXPECT_NE(set.hash(), swapped.hash());
}

TEST(InstanceSet, ScaleSpecsAreScalesOnlyWhileTheScaleMeshAlsoTakesDeformedInstances) {
    InstanceSpec deformed;
    deformed.deform = true;
    InstanceSpec scale;
    scale.isScale = true;
    EXPECT_TRUE(deformed.inScaleMesh());
    EXPECT_TRUE(scale.inScaleMesh());
    EXPECT_FALSE(InstanceSpec{}.inScaleMesh());
    InstanceSet set;
    // A deformed instance goes into the scale mesh, so hasScales is true for it, while
    // hasScaleSpecs waits for a spec with isScale set.
    set.specs = {InstanceSpec{}, deformed};
    EXPECT_TRUE(set.hasScales());
    EXPECT_FALSE(set.hasScaleSpecs());
    set.specs.push_back(scale);
    EXPECT_TRUE(set.hasScaleSpecs());
}

} // namespace
} // namespace velloran
