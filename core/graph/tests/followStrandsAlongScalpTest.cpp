/*
 * Checks how a strand set follows its scalp from one pose to another, together with the cards,
 * instances and feathers attached to it. Strands move by their roots, cards by their first strand,
 * instance directions by the strand of their id, and feathers without help from any strand root.
 * What does not move is shared with the input and not copied, so many checks compare pointers or
 * addresses. The expected positions come from turning the input about Z. The last two tests cover
 * the queries for attached parts and the index from strand ids to strands under concurrent use.
 */
#include "graph/followStrandsAlongScalp.h"

#include "carryFixtures.h"
#include "graph/strandIdIndex.h"
#include "strands/FeatherLayer.h"
#include "strands/InstanceSet.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

#include <thread>

namespace velloran {
namespace {

using carrytest::gridScalp;
using carrytest::strandsAt;
using carrytest::turnAboutZ;
using carrytest::turnedScalp;

void expectNear(const Vec3f& actual, const Vec3f& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

std::shared_ptr<const CardMesh> meshOf(std::vector<CardMesh::Card> cards) {
    auto mesh = std::make_shared<CardMesh>();
    mesh->cards = std::move(cards);
    mesh->nodeNames = {"cards"};
    return mesh;
}

// A card can bring its own strand set, and firstStrand then counts within that set. The rows and
// the spine share their points, while the sides and normals are directions, so a test can tell a
// turn from a shift.
CardMesh::Card cardOn(uint64_t firstStrand, std::shared_ptr<const StrandSet> own = nullptr) {
    CardMesh::Card card;
    card.strandIndices = {firstStrand};
    card.strands = std::move(own);
    card.rowPoints = {{0.5f, 0.5f, 0.2f}, {0.6f, 0.5f, 1.0f}};
    card.rowSides = {{1, 0, 0}, {1, 0, 0}};
    card.spinePoints = card.rowPoints;
    card.spineNormals = {{0, 1, 0}, {0, 1, 0}};
    card.rootPoints = {{0.4f, 0.5f, 0.0f}};
    card.rowWidths = {0.1f, 0.1f};
    return card;
}

TEST(followStrandsAlongScalp, NothingMovedReturnsTheInput) {
    const auto rest = gridScalp(3);
    auto strands = strandsAt(*rest, {{0, 0.2f, 0.3f}, {5, 0.1f, 0.1f}});
    strands->cards = {meshOf({cardOn(0)})};
    auto instances = std::make_shared<InstanceSet>();
    instances->specs.resize(1);
    instances->specs[0].strandId = 100;
    strands->instances = instances;
    const std::shared_ptr<const StrandSet> input = strands;
    EXPECT_EQ(followStrandsAlongScalp(nullptr, *rest, *rest), nullptr);
    // Equal points in a distinct mesh, and every root on no triangle of a moved scalp.
    const auto same = std::make_shared<ScalpMesh>(rest->withPoints(rest->points()));
    EXPECT_EQ(followStrandsAlongScalp(input, *rest, *same), input);
    // One root lies below the valid range of triangles and one beyond it. Neither strand can move,
    // so the input itself is returned although the scalp has turned.
    auto unrooted = strandsAt(*rest, {{-1, 0, 0}, {99, 0, 0}});
    const std::shared_ptr<const StrandSet> unrootedInput = unrooted;
    EXPECT_EQ(followStrandsAlongScalp(unrootedInput, *rest, *turnedScalp(*rest, 90)),
              unrootedInput);
}

TEST(followStrandsAlongScalp, TurnedScalpTurnsEveryRootedStrandAndSharesTheRest) {
    const auto rest = gridScalp(3);
    const auto current = turnedScalp(*rest, 90);
    // Only the second strand has no triangle. The last root lies on the edge of its triangle's
    // coordinate range, at (0, 1).
    auto strands = strandsAt(*rest, {{0, 0.2f, 0.3f}, {-1, 0, 0}, {7, 0.5f, 0.25f}, {17, 0, 1}});
    strands->addStrandChannel("vaneNormalX", 1.0f);
    strands->addPointChannel("weight", 0.5f);
    const std::shared_ptr<const StrandSet> input = strands;
    const auto carried = followStrandsAlongScalp(input, *rest, *current);
    ASSERT_NE(carried, input);
    ASSERT_EQ(carried->pointCount(), input->pointCount());
    for (uint64_t i = 0; i < input->strandCount(); ++i) {
        const bool rooted = input->roots.get()[i].face >= 0;
        for (uint64_t k = 0; k < input->strandPointCount(i); ++k) {
            const Vec3f p = input->strandPoints(i)[k];
            expectNear(carried->strandPoints(i)[k], rooted ? turnAboutZ(p, 90) : p, 1e-5f,
                       rooted ? "turned" : "kept");
        }
        // A turn keeps lengths, so a strand that was stretched or sheared on the way would show
        // here.
        EXPECT_NEAR(polylineLength(carried->strandPoints(i), carried->strandPointCount(i)),
                    polylineLength(input->strandPoints(i), input->strandPointCount(i)), 1e-5f);
    }
    // Addresses are compared, not contents: ids, roots, offsets and widths must be the input's own
    // arrays, because a carry only changes the points.
    EXPECT_EQ(&carried->ids.get(), &input->ids.get());
    EXPECT_EQ(&carried->roots.get(), &input->roots.get());
    EXPECT_EQ(&carried->offsets.get(), &input->offsets.get());
    EXPECT_EQ(&carried->widths.get(), &input->widths.get());
    EXPECT_EQ(carried->strandChannel("vaneNormalX"), input->strandChannel("vaneNormalX"));
    EXPECT_EQ(carried->pointChannel("weight"), input->pointChannel("weight"));
    // The carried bounds are the carried points', not a stale copy of the input's.
    const Vec3f turnedFirst = turnAboutZ(input->strandPoints(0)[0], 90);
    EXPECT_LE(carried->extent().min.x, turnedFirst.x);
}

TEST(followStrandsAlongScalp, InstanceDirectionsFollowTheLowestStrandOfTheirId) {
    const auto rest = gridScalp(2);
    const auto current = turnedScalp(*rest, 90);
    // Strand 0 sits on no triangle and keeps still; strand 1 shares its id and turns.
    auto strands = strandsAt(*rest, {{-1, 0, 0}, {2, 0.2f, 0.2f}, {3, 0.2f, 0.2f}});
    // The shared array is changed under the set's mutex. Strands 0 and 1 now both have id 7, and
    // strand 2 has id 8.
    strands->ids.mutate(strands->arrayMutex) = {7, 7, 8};
    auto instances = std::make_shared<InstanceSet>();
    instances->prototypes = {"leaf"};
    // Id 7 resolves to strand 0, which has no triangle, so its direction stays even though strand
    // 1 turns. Id 8 resolves to strand 2 and turns. Id 9 belongs to no strand and stays.
    const struct {
        uint64_t strandId;
        Vec3f expected;
    } cases[] = {{7, {1, 0, 0}}, {8, turnAboutZ({1, 0, 0}, 90)}, {9, {1, 0, 0}}};
    for (const auto& c : cases) {
        InstanceSpec spec;
        spec.strandId = c.strandId;
        spec.direction = {1, 0, 0};
        spec.t = 0.25f;
        instances->specs.push_back(spec);
    }
    strands->instances = instances;
    const auto carried = followStrandsAlongScalp(strands, *rest, *current);
    ASSERT_NE(carried->instances, instances);
    ASSERT_EQ(carried->instances->specs.size(), std::size(cases));
    for (std::size_t s = 0; s < std::size(cases); ++s) {
        expectNear(carried->instances->specs[s].direction, cases[s].expected, 1e-6f, "direction");
        EXPECT_EQ(carried->instances->specs[s].t, 0.25f);
    }
    EXPECT_EQ(carried->instances->prototypes, instances->prototypes);
}

TEST(followStrandsAlongScalp, CardsMoveWithTheirFirstStrandAndShareCarriedSets) {
    const auto rest = gridScalp(2);
    const auto current = turnedScalp(*rest, 90);
    // The strands themselves sit on no triangle: only the cards' own set moves.
    auto strands = strandsAt(*rest, {{-1, 0, 0}, {-1, 0, 0}});
    const std::shared_ptr<const StrandSet> own = strandsAt(*rest, {{1, 0.3f, 0.3f}});
    // The own set holds one strand, index 0, so this card points at index 1, one past the end.
    const CardMesh::Card outOfRange = cardOn(own->strandCount(), own);
    // The null mesh must keep its place in the list, so that the meshes after it keep their
    // positions.
    strands->cards = {nullptr, meshOf({cardOn(0, own), cardOn(0, own), outOfRange})};
    auto instances = std::make_shared<InstanceSet>();
    strands->instances = instances;
    const std::shared_ptr<const StrandSet> input = strands;
    const auto carried = followStrandsAlongScalp(input, *rest, *current);
    ASSERT_NE(carried, input);
    // No strand of the outer set moved, so its points array is shared even though the set itself
    // is a new object. The empty instance set is passed on in the same way.
    EXPECT_EQ(&carried->points.get(), &input->points.get());
    EXPECT_EQ(carried->instances, instances);
    ASSERT_EQ(carried->cards.size(), 2u);
    EXPECT_EQ(carried->cards[0], nullptr);
    const CardMesh& mesh = *carried->cards[1];
    ASSERT_EQ(mesh.cards.size(), 3u);
    EXPECT_NE(mesh.cards[0].strands, own);
    // Both cards used the same strand set and must share one carried copy of it; a copy for each
    // card would waste memory and lose the sharing.
    EXPECT_EQ(mesh.cards[0].strands, mesh.cards[1].strands);
    // The card with the index out of range has no strand to follow, so it keeps the original set
    // although the other two cards now use the carried one.
    EXPECT_EQ(mesh.cards[2].strands, own);
    EXPECT_EQ(mesh.cards[2].rowPoints, outOfRange.rowPoints);
    const CardMesh::Card& source = input->cards[1]->cards[0];
    const CardMesh::Card& moved = mesh.cards[0];
    for (std::size_t k = 0; k < source.rowPoints.size(); ++k) {
        expectNear(moved.rowPoints[k], turnAboutZ(source.rowPoints[k], 90), 1e-5f, "row point");
        expectNear(moved.spinePoints[k], turnAboutZ(source.spinePoints[k], 90), 1e-5f, "spine");
        expectNear(moved.rowSides[k], turnAboutZ(source.rowSides[k], 90), 1e-5f, "row side");
        expectNear(moved.spineNormals[k], turnAboutZ(source.spineNormals[k], 90), 1e-5f,
                   "spine normal");
    }
    expectNear(moved.rootPoints[0], turnAboutZ(source.rootPoints[0], 90), 1e-5f, "root point");
    // Widths are lengths and not directions, so a turn leaves them as they are.
    EXPECT_EQ(moved.rowWidths, source.rowWidths);
    expectNear(moved.strands->strandPoints(0)[2], turnAboutZ(own->strandPoints(0)[2], 90), 1e-5f,
               "card strand");
}

TEST(followStrandsAlongScalp, FeathersMoveByTheirFirstItem) {
    const auto rest = gridScalp(2);
    const auto current = turnedScalp(*rest, 45, {0.0f, 0.0f, 1.0f});
    // The only strand has no triangle, so the movement of the feathers cannot come from it.
    auto strands = strandsAt(*rest, {{-1, 0, 0}});
    auto layer = std::make_shared<FeatherLayer>();
    layer->name = "wing";
    // Feather i owns the samples from offset i up to offset i + 1: the first has samples 0 and 1,
    // the second is empty, and the third has sample 2.
    layer->featherOffsets = {0, 2, 2, 3};
    for (const float x : {0.5f, 0.6f, 1.5f}) {
        RachisSample s;
        s.position = {x, 0.4f, 0.1f};
        // The tangent lies along the turn axis and looks the same after the turn. The normal and
        // binormal lie across it and show whether directions were turned.
        s.tangent = {0, 0, 1};
        s.normal = {1, 0, 0};
        s.binormal = {0, 1, 0};
        s.radius = 0.01f;
        s.u = x;
        layer->rachisSamples.push_back(s);
    }
    auto single = std::make_shared<FeatherLayer>(*layer);
    // A single offset bounds no feather, so this layer has samples but nothing to move and must
    // come back as the same pointer.
    single->featherOffsets = {0};
    strands->feathers = {layer, single, nullptr};
    const auto carried = followStrandsAlongScalp(strands, *rest, *current);
    ASSERT_EQ(carried->feathers.size(), 3u);
    EXPECT_EQ(carried->feathers[1], single);
    EXPECT_EQ(carried->feathers[2], nullptr);
    const FeatherLayer& moved = *carried->feathers[0];
    ASSERT_EQ(moved.rachisSamples.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const RachisSample& a = layer->rachisSamples[k];
        const RachisSample& b = moved.rachisSamples[k];
        // Positions take the turn and the shift along Z; the normals and binormals below take the
        // turn alone.
        expectNear(b.position, turnAboutZ(a.position, 45, {0, 0, 1}), 1e-5f, "position");
        expectNear(b.normal, turnAboutZ(a.normal, 45), 1e-5f, "normal");
        expectNear(b.binormal, turnAboutZ(a.binormal, 45), 1e-5f, "binormal");
        EXPECT_EQ(b.radius, a.radius);
        EXPECT_EQ(b.u, a.u);
    }
    EXPECT_EQ(moved.name, "wing");
    EXPECT_EQ(&carried->points.get(), &strands->points.get());
}

TEST(followStrandsAlongScalp, AttachedPartsDecideWhatACarryMoves) {
    const auto rest = gridScalp(1);
    auto scales = std::make_shared<InstanceSet>();
    scales->specs.resize(1);
    // A scale is an instance that needs more than the points carried, unlike a plain one.
    scales->specs[0].isScale = true;
    auto plain = std::make_shared<InstanceSet>();
    plain->specs.resize(1);
    auto emptyLayer = std::make_shared<FeatherLayer>();
    auto layer = std::make_shared<FeatherLayer>();
    layer->rachisSamples.resize(1);
    // The two answers differ for plain instances only: they are an attached part, yet a carry has
    // nothing but points to move. Empty meshes, null meshes and layers without samples count as no
    // parts at all.
    const struct {
        const char* what;
        std::shared_ptr<const InstanceSet> instances;
        std::vector<std::shared_ptr<const CardMesh>> cards;
        std::vector<std::shared_ptr<const FeatherLayer>> feathers;
        bool onlyPoints;
        bool noParts;
    } cases[] = {
        {"nothing", nullptr, {}, {}, true, true},
        {"empty meshes and layers", nullptr, {meshOf({}), nullptr}, {emptyLayer}, true, true},
        {"plain instances", plain, {}, {}, true, false},
        {"scales", scales, {}, {}, false, false},
        {"a card", nullptr, {meshOf({cardOn(0)})}, {}, false, false},
        {"a feather item", nullptr, {}, {layer}, false, false},
    };
    for (const auto& c : cases) {
        auto strands = strandsAt(*rest, {{0, 0, 0}});
        strands->instances = c.instances;
        strands->cards = c.cards;
        strands->feathers = c.feathers;
        EXPECT_EQ(hasOnlyPointsToCarry(*strands), c.onlyPoints) << c.what;
        EXPECT_EQ(hasNoAttachedParts(*strands), c.noParts) << c.what;
    }
}

TEST(ConcurrentStrandIdIndex, EveryThreadGetsTheIndexOfItsOwnSet) {
    const auto rest = gridScalp(1);
    std::vector<std::shared_ptr<const StrandSet>> sets;
    for (uint64_t s = 0; s < 4; ++s) {
        auto strands = strandsAt(*rest, {{0, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}}, 2);
        // Ids differ from set to set but strand order does not. In set 1 they are 31, 11, 31, so
        // an index taken from another set cannot pass for the right one.
        strands->ids.mutate(strands->arrayMutex) = {30 + s, 10 + s, 30 + s};
        sets.push_back(strands);
    }
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock. They are compared once,
    // after all threads have been joined.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Each thread moves to another set every round and two threads share a set at any
                // step: in round 0, threads 1 and 5 both ask for set 1.
                const uint64_t s = static_cast<uint64_t>((t + round) % 4);
                // Entries are sorted by id and then by strand, which puts the lowest strand of a
                // repeated id first. For set 1 that is (11, 1), (31, 0), (31, 2).
                const StrandIdIndex expected{{10 + s, 1}, {30 + s, 0}, {30 + s, 2}};
                if (*strandIdIndex(sets[s]) != expected)
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
    // Asking again for the same set must give the same index object, not a second one with equal
    // content.
    EXPECT_EQ(strandIdIndex(sets[0]), strandIdIndex(sets[0]));
    // A null set still gives an index that can be dereferenced, with nothing in it.
    EXPECT_TRUE(strandIdIndex(nullptr)->empty());
}

} // namespace
} // namespace velloran
