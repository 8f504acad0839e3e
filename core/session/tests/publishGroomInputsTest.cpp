/*
 * Publishes the values of a groom as named graph inputs and checks the stamp each one carries. A
 * stamp stands for the content of an input, so equal content must give equal stamps and a change
 * that matters must give a new one. The tests also check that absent values publish nothing and
 * remove nothing.
 */
#include "session/publishGroomInputs.h"

#include "graph/FieldValue.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogValue.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

std::shared_ptr<const ScalpMesh> triangleAt(float x) {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
}

// Gives 0 for a missing input, so tests of absence look at find directly.
uint64_t stampOf(const GraphInputs& inputs, const std::string& name) {
    const GraphInputs::Entry* entry = inputs.find(name);
    return entry == nullptr ? 0 : entry->stamp;
}

TEST(publishGroomInputs, ControlsStampTheirValuesNotTheirNames) {
    GraphInputs inputs;
    // "a" and "c" share the value 0.5 and so the stamp, while "b" differs only in sign and must
    // still differ.
    setNamedInputs(inputs, {{"a", 0.5f}, {"b", -0.5f}, {"c", 0.5f}});
    EXPECT_NE(stampOf(inputs, "control:a"), stampOf(inputs, "control:b"));
    EXPECT_EQ(stampOf(inputs, "control:a"), stampOf(inputs, "control:c"));
    const auto field = sharedInput<FieldValue>(inputs.find("control:b")->value);
    ASSERT_NE(field, nullptr);
}

TEST(publishGroomInputs, MapsStampFollowsNamesKindsAndTextures) {
    const std::map<std::string, MapCatalogEntry> base{{"m", {"texture", "t.png", 1}}};
    // Fresh inputs on each call make the stamp depend on the catalogue alone.
    const auto stamp = [](const std::map<std::string, MapCatalogEntry>& catalogue) {
        GraphInputs inputs;
        setScalpMapInputs(inputs, catalogue);
        return stampOf(inputs, "maps");
    };
    EXPECT_EQ(stamp(base), mapCatalogHash(base));
    EXPECT_NE(stamp({{"n", {"texture", "t.png", 1}}}), stamp(base));
    EXPECT_NE(stamp({{"m", {"vertices", "t.png", 1}}}), stamp(base));
    EXPECT_NE(stamp({{"m", {"texture", "u.png", 1}}}), stamp(base));
    // Going from 1 to 4 in the last field leaves the stamp unchanged: that field takes no part in
    // the hash.
    EXPECT_EQ(stamp({{"m", {"texture", "t.png", 4}}}), stamp(base));

    GraphInputs inputs;
    setScalpMapInputs(inputs, base);
    const auto catalogue = sharedInput<MapCatalogValue>(inputs.find("maps")->value);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->entries, base);
}

TEST(publishGroomInputs, AbsentValuesLeaveExistingInputs) {
    GraphInputs inputs;
    const auto scalp = triangleAt(0);
    setGroomInputs(inputs, scalp, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(inputs.find("scalp"), nullptr);
    EXPECT_EQ(stampOf(inputs, "scalp"), scalp->surfaceKey());

    // The null scalp must leave the one published above in place. The guide set, hierarchy and
    // part lines are not null but empty, and count as absent all the same, as do the empty
    // catalogue and the null mesh below.
    setGroomInputs(inputs, nullptr, std::make_shared<const GuideSet>(),
                   std::make_shared<const GuideHierarchy>(), std::make_shared<const PartLines>(),
                   nullptr);
    setScalpMapInputs(inputs, {});
    setMeshInputs(inputs, {{"hat", nullptr}});
    setScalpHistoryInput(inputs, nullptr);
    EXPECT_EQ(sharedInput<ScalpMesh>(inputs.find("scalp")->value), scalp);
    for (const char* name :
         {"guides", "hierarchy", "parts", "flow", "maps", "mesh:hat", "scalpHistory"})
        EXPECT_EQ(inputs.find(name), nullptr) << name;

    // The same mesh is stamped by contentKey as a mesh input but by surfaceKey as the scalp.
    setMeshInputs(inputs, {{"hat", scalp}});
    EXPECT_EQ(stampOf(inputs, "mesh:hat"), scalp->contentKey());
}

TEST(publishGroomInputs, PiecesStampWithTheirPlaceInTheScalp) {
    // All three triangles coincide, so the geometry alone can't tell the pieces "b" and "c" apart.
    const auto joined = joinScalps(triangleAt(0), {{"b", triangleAt(0)}, {"c", triangleAt(0)}});
    GraphInputs inputs;
    setGroomInputs(inputs, joined, nullptr, nullptr, nullptr, nullptr);
    const ScalpPieceMap pieces = scalpPieces(joined);
    ASSERT_EQ(pieces.count("b"), 1u);
    ASSERT_EQ(pieces.count("c"), 1u);
    const ScalpMesh& b = *pieces.at("b");
    // The place is mixed into the piece's own key, 1 for "b" and 2 for "c", so coinciding pieces
    // still get different stamps.
    EXPECT_EQ(stampOf(inputs, "scalp:b"), hashCombine(b.surfaceKey(), uint64_t{1}));
    EXPECT_EQ(stampOf(inputs, "scalp:c"), hashCombine(pieces.at("c")->surfaceKey(), uint64_t{2}));
    EXPECT_NE(stampOf(inputs, "scalp:b"), stampOf(inputs, "scalp:c"));
}

} // namespace
} // namespace velloran
