/*
 * Runs chains of Tie nodes on the CPU and as one GPU plan over the same strands, then holds the
 * GPU's points to the CPU's within a tolerance relative to strand length. The fixture sets the
 * nodes, evaluates the CPU side, checks that the chain can be planned and runs it, in that order.
 * After a run the tests also read each node's own buffers: number 2 is the tie's frame, 3 the
 * route of each strand over the scalp, 4 the tail channel. The cases cover ordinary ties, ties
 * with nothing to lay, chained ties, hidden strands, the longest route, a partial affect and the
 * buffer size limit.
 */
#include "GLTestSupport.h"
#include "planFixtures.h"
#include "scalpChain.h"

#include "gpu/FlowTieScalpField.h"
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "mesh/ScalpMesh.h"
#include "operators/tie/TieBundle.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace velloran::gpu {
namespace {

using test::ScalpChain;

constexpr float kWalkTolerance = 1e-4f; // the lay branches: relative to the strand's length
// One strand's route is 34 slots of 4 words, 136 words or 544 bytes. Slot 0 is a header whose word
// 0 counts the route's points and whose word 2 is 1 for a tied strand; slots 1 to 33 hold
// positions, the root first.
constexpr uint64_t kRouteWords = 34 * 4;

// Behind the band's back, below its top.
const Vec3f kBehind{0.0f, 0.3f, -1.3f};

// Strands rooted on the scalp at the given places, rising along the normal, then leaning back
// and down, n points of `step` each.
std::shared_ptr<StrandSet> strandsOn(const ScalpMesh& scalp, const std::vector<Vec3f>& near,
                                     uint64_t n, float step) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < near.size(); ++i) {
        // The infinite reach lets a place lie off the mesh: the strand is rooted at the nearest
        // surface point, however far that is.
        const SurfacePoint at = scalp.closestPoint(near[i], std::numeric_limits<float>::infinity());
        std::vector<Vec3f> points{at.position};
        for (uint64_t j = 1; j < n; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(n);
            // The sway depends on i + j, so neighbouring strands bend differently and the kernel
            // is not tested on parallel copies.
            const float wobble = 0.2f * std::sin(1.7f * static_cast<float>(i + j));
            const Vec3f lean{wobble, -t, -1.0f};
            // The direction is normalized before scaling, so every segment is `step` long whatever
            // the mix. With n = 24 the normal's weight falls from 23/24 at the first segment to
            // 1/24 at the last, which turns the strand from rising to leaning back.
            points.push_back(points.back() + normalized(at.normal * (1.0f - t) + lean) * step);
        }
        strands->addStrand(200 + 5 * i, points, {}, at.location);
    }
    return strands;
}

std::shared_ptr<StrandSet> bandStrands(const std::vector<Vec3f>& near, uint64_t n, float step) {
    return strandsOn(*test::sphereStrip(), near, n, step);
}

// The unit sphere's band of 10 degrees either side of x = 0 all the way round, in facets of
// 5 degrees: finer than the route's samples, so that every sample lies on a facet of its own.
const std::shared_ptr<const ScalpMesh>& sphereRing() {
    // Built on first use and then shared, since the mesh is const and the same for each caller.
    static const std::shared_ptr<const ScalpMesh> ring = [] {
        constexpr int around = 72;
        constexpr double degree = std::numbers::pi / 180.0;
        std::vector<Vec3f> points;
        for (int i = 0; i < around; ++i) {
            // At i = 0 and j = 1 both angles are exactly 0, so the vertex is exactly (0, 1, 0).
            // AStartOppositeTheRingStaysWithinItsSlots asserts that start without a tolerance.
            const double theta = 5.0 * i * degree;
            for (int j = 0; j < 3; ++j) {
                const double psi = (-10.0 + 10.0 * j) * degree;
                points.push_back({static_cast<float>(std::sin(psi)),
                                  static_cast<float>(std::cos(psi) * std::cos(theta)),
                                  static_cast<float>(std::cos(psi) * std::sin(theta))});
            }
        }
        std::vector<ScalpMesh::Triangle> triangles;
        // Three points per column; the modulo joins column 71 back to column 0, so the ring closes
        // without a seam.
        const auto at = [](int i, int j) { return (i % around) * 3 + j; };
        for (int i = 0; i < around; ++i)
            for (int j = 0; j < 2; ++j) {
                // Both triangles of a quad are wound to face outward. At (0, 1, 0), i grows
                // towards +z and j towards +x, and the edge order gives a normal along +y.
                // Swapping two corners would turn the facet's normal into the sphere.
                triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            }
        return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    }();
    return ring;
}

std::vector<Vec3f> topPlaces() {
    std::vector<Vec3f> places;
    for (int i = 0; i < 12; ++i) {
        // Steps of 0.9 radians take the twelve places about 1.7 times round an ellipse, and no
        // place repeats exactly. Strands 0 and 7 come close, as 7 * 0.9 = 6.3 is just past a full
        // turn, so the set also holds near neighbours.
        const float a = 0.9f * static_cast<float>(i);
        places.push_back(normalized(Vec3f{0.25f * std::cos(a), 1.0f, 0.5f * std::sin(a) + 0.2f}));
    }
    return places;
}

// One node's parameters; the defaults make a full tie behind the band with no direction of its
// own, so a test sets only what it is about.
struct TieSettings {
    Vec3f center = kBehind;
    double radius = 0.15;
    double tightness = 1.0;
    double spread = 10.0;
    double twist = 0.0;
    double ease = 0.3;
    Vec3f direction{};
    std::string tail = "tail";
    double affect = 1.0;
};

void setTie(ScalpChain& c, std::size_t node, const TieSettings& t) {
    c.set(node, "center", t.center);
    c.set(node, "radius", t.radius);
    c.set(node, "tightness", t.tightness);
    c.set(node, "spread", t.spread);
    c.set(node, "twist", t.twist);
    c.set(node, "ease", t.ease);
    c.set(node, "direction", t.direction);
    c.set(node, "tailChannel", t.tail);
    // A full affect is not written at all, so those cases run on the parameter's own default.
    if (t.affect != 1.0)
        c.set(node, "affect", t.affect);
}

class TieKernels : public test::GLEngineTest {
protected:
    // The chain's Ties (one set of settings each) over the strands and the scalp, on the CPU
    // and as one plan on the GPU: the last node's points.
    std::vector<Vec3f> run(ScalpChain& c, std::shared_ptr<const StrandSet> strands,
                           std::shared_ptr<const ScalpMesh> scalp,
                           const std::vector<TieSettings>& ties) {
        // The index into `ties` is also the node's index in the chain, so ties[0] is the first
        // node to lay the strands and each later one works on the result before it.
        for (std::size_t i = 0; i < ties.size(); ++i)
            setTie(c, i, ties[i]);
        c.evaluate(std::move(strands), std::move(scalp));
        std::string reason;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns points. The reason for a refusal is printed with the failure.
        EXPECT_TRUE(c.planned(reason)) << reason;
        return c.run(*engine);
    }

    // As the tests read it: words 0 to 2 are the origin, word 3 the flags (1 tied, 2 chained), 4
    // to 6 the pole, 12 to 14 and 16 to 18 the two axes azimuths are measured from, and 32 to 95
    // the outline's 64 bins. Valid only after a run.
    std::vector<uint32_t> frame(int node) {
        return test::wordsOf(*engine, slot::nodeBuffer(node, 2), 96);
    }
    std::vector<uint32_t> routes(int node) {
        return test::wordsOf(*engine, slot::nodeBuffer(node, 3), kRouteWords * engine->strandCount);
    }
    std::vector<float> tailOf(int node) {
        // One word per point, in the order of the strand set's points. The tests read it only for
        // a tie that another tie follows, as the channel is kept for that one.
        const std::vector<uint32_t> words =
            test::wordsOf(*engine, slot::nodeBuffer(node, 4), engine->pointCount);
        std::vector<float> values;
        for (const uint32_t w : words)
            values.push_back(std::bit_cast<float>(w));
        return values;
    }
};

ScalpChain oneTie() { return ScalpChain({{"tie", "Tie"}}); }

// The bits are reinterpreted, not converted, so a position the kernel copied unchanged can be
// compared with EXPECT_EQ.
Vec3f vecAt(const std::vector<uint32_t>& words, std::size_t w) {
    return {std::bit_cast<float>(words[w]), std::bit_cast<float>(words[w + 1]),
            std::bit_cast<float>(words[w + 2])};
}

// Every laid segment keeps its input length.
void expectSegmentsKept(const StrandSet& in, const std::vector<Vec3f>& out,
                        const std::string& what) {
    const std::vector<Vec3f>& points = in.points.get();
    for (uint64_t s = 0; s < in.strandCount(); ++s) {
        // Starting one past the strand's first point keeps a segment from spanning two strands,
        // and strands of no or one point are passed over.
        for (uint64_t p = in.offsets.get()[s] + 1; p < in.offsets.get()[s + 1]; ++p)
            EXPECT_NEAR(length(out[p] - out[p - 1]), length(points[p] - points[p - 1]), 2e-6f)
                << what << ": strand " << s << " segment " << p - in.offsets.get()[s];
    }
}

TEST_F(TieKernels, TieStrandsAsTheTieNodeDoes) {
    struct Case {
        const char* what;
        std::shared_ptr<const ScalpMesh> scalp;
        TieSettings tie;
    };
    TieSettings loose;
    // Tightness below 1, with a fan and a twist but no easing, drives the terms that the default
    // tie leaves at 1 or at 0.
    loose.tightness = 0.4;
    loose.spread = 30.0;
    loose.twist = 0.6;
    loose.ease = 0.0;
    TieSettings aimed;
    // A direction other than zero is what sets the tail's aim; the default is the zero vector.
    aimed.direction = {0.0f, -1.0f, -0.3f};
    aimed.radius = 0.3;
    aimed.ease = 1.0;
    TieSettings overPlane;
    overPlane.center = {0.1f, 0.9f, -0.4f};
    const Case cases[] = {
        {"over the band", test::sphereStrip(), {}},
        {"loose, fanning and twisting", test::sphereStrip(), loose},
        {"a tail direction set", test::sphereStrip(), aimed},
        {"over a plane", test::flatScalp(), overPlane},
        {"without a scalp", nullptr, {}},
    };
    for (const Case& c : cases) {
        // The strands are rooted on the sphere's strip in each case, also where the node gets the
        // plane or no scalp, so only the node's scalp changes.
        const auto strands = bandStrands(topPlaces(), 24, 0.12f);
        ScalpChain chain = oneTie();
        const std::vector<Vec3f> gpu = run(chain, strands, c.scalp, {c.tie});
        test::expectWithinLength(*chain.cpu[0], gpu, kWalkTolerance, c.what);
        expectSegmentsKept(*strands, gpu, c.what);
        const std::vector<uint32_t> laid = routes(0);
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            // A tied strand has at least its start and the ring point, hence 2, and at most the 33
            // positions that fit behind the header.
            EXPECT_GE(laid[kRouteWords * s], 2u) << c.what << ": strand " << s << " is tied";
            EXPECT_LE(laid[kRouteWords * s], 33u) << c.what;
            EXPECT_EQ(laid[kRouteWords * s + 2], 1u) << c.what;
            if (!c.scalp) {
                EXPECT_EQ(laid[kRouteWords * s], 2u) << c.what << ": the chord alone";
            }
            EXPECT_EQ(vecAt(laid, kRouteWords * s + 4), strands->strandPoints(s)[0])
                << c.what << ": the route starts at the root";
        }
    }
}

TEST_F(TieKernels, WithoutATiedStrandNothingMoves) {
    const auto laidOut = bandStrands(topPlaces(), 6, 0.15f);
    // The tail already starts at every strand's last point: nothing is left past it.
    auto ended = std::make_shared<StrandSet>(*laidOut);
    std::vector<float>& tail = ended->addPointChannel("tail", 0.0f);
    // The last point of strand s is the one before the next strand's offset, which holds here
    // because each strand has 6 points.
    for (uint64_t s = 0; s < ended->strandCount(); ++s)
        tail[ended->offsets.get()[s + 1] - 1] = 1.0f;
    StrandSet single;
    for (const Vec3f& p : {Vec3f{0, 1, 0}, Vec3f{0.1f, 0.99f, 0.05f}})
        single.addStrand(7, {p}, {}, StrandRoot{-1, 0, 0});
    struct Case {
        const char* what;
        std::shared_ptr<const StrandSet> strands;
    };
    for (const Case& c : {Case{"tails ending at the last points", ended},
                          Case{"single points", std::make_shared<const StrandSet>(single)}}) {
        ScalpChain chain = oneTie();
        const std::vector<Vec3f> gpu = run(chain, c.strands, test::sphereStrip(), {{}});
        // Exact equality is wanted here, not the walk's tolerance: an untied strand must be copied
        // and not laid again with rounding.
        EXPECT_EQ(gpu, c.strands->points.get()) << c.what;
        EXPECT_EQ(chain.cpu[0]->points.get(), c.strands->points.get()) << c.what << " (CPU)";
        EXPECT_EQ(frame(0)[3], 0u) << c.what << ": no frame flags";
        const std::vector<uint32_t> laid = routes(0);
        for (uint64_t s = 0; s < c.strands->strandCount(); ++s)
            EXPECT_EQ(laid[kRouteWords * s], 0u) << c.what << ": strand " << s;
    }
}

// A second tie continuing the first one's tail: the first one's channel is kept for it.
ScalpChain twoTies() { return ScalpChain({{"tie", "Tie"}, {"lower", "Tie"}}); }

// Down the first tie's tail from the one behind the band.
TieSettings lowerTie() {
    TieSettings lower;
    const Vec3f from = scalpFieldBox(*test::sphereStrip()).center;
    // Steps 0.6 further along the line from the box's centre through the first tie's centre, so
    // that the second ring lies beyond the first one, where the tails run.
    lower.center = kBehind + normalized(kBehind - from) * 0.6f;
    lower.radius = 0.13;
    return lower;
}

TEST_F(TieKernels, RadiusZeroMakesTheTailChannelAStepAtTheRing) {
    const auto strands = bandStrands(topPlaces(), 30, 0.12f);
    ScalpChain chain = twoTies();
    // With no radius there is no width to ease over, so the comparison can be exact and only 0 and
    // 1 may appear. Two ties are needed because the channel is read from the first node.
    TieSettings first;
    first.radius = 0.0;
    run(chain, strands, test::sphereStrip(), {first, lowerTie()});
    const std::vector<float>* cpuTail = chain.cpu[0]->pointChannel("tail");
    ASSERT_NE(cpuTail, nullptr);
    const std::vector<float> tail = tailOf(0);
    ASSERT_EQ(tail.size(), cpuTail->size());
    uint64_t past = 0;
    for (std::size_t p = 0; p < tail.size(); ++p) {
        EXPECT_TRUE(tail[p] == 0.0f || tail[p] == 1.0f) << "point " << p << ": " << tail[p];
        EXPECT_EQ(tail[p], (*cpuTail)[p]) << "point " << p;
        past += tail[p] == 1.0f ? 1 : 0;
    }
    // More points past the ring than there are strands means some strand has at least two there.
    // Without this, a channel of zeros on both sides would pass.
    EXPECT_GT(past, strands->strandCount()) << "the strands run on past the ring";
}

TEST_F(TieKernels, ASecondTieDownATailIsCentredOnTheMeanStart) {
    const auto strands = bandStrands(topPlaces(), 30, 0.12f);
    ScalpChain chain = twoTies();
    const TieSettings first;
    const std::vector<Vec3f> gpu = run(chain, strands, test::sphereStrip(), {first, lowerTie()});
    test::expectWithinLength(*chain.cpu[1], gpu, kWalkTolerance, "the second tie");
    // The first tie's channel, a smooth step over its radius either side of the ring.
    const std::vector<float> tail = tailOf(0);
    // The CPU channel is matched within 1e-4 and not exactly, since the points' distances to the
    // ring pass through a smooth step on both sides.
    const std::vector<float>& cpuTail = *chain.cpu[0]->pointChannel("tail");
    ASSERT_EQ(tail.size(), cpuTail.size());
    uint64_t between = 0;
    for (std::size_t p = 0; p < tail.size(); ++p) {
        EXPECT_NEAR(tail[p], cpuTail[p], 1e-4f) << "point " << p;
        between += tail[p] > 0.0f && tail[p] < 1.0f ? 1 : 0;
    }
    EXPECT_GT(between, 0u) << "some points lie within the radius of the ring";
    const std::vector<uint32_t> words = frame(1);
    // 3 is flag 1 for tied plus flag 2 for chained; a tie that stands alone reads 1.
    EXPECT_EQ(words[3], 3u) << "tied and chained";

    // The mean of the points where the first tie's tail begins, on the points it laid.
    ScalpChain alone = oneTie();
    // The two-tie run returns only the last node's points, so the first tie is run alone to get
    // what it laid. The tail and frame were read before this, as this run uses the same engine and
    // node 0's slots again.
    const std::vector<Vec3f> laid = run(alone, strands, test::sphereStrip(), {first});
    Vec3f sum{};
    uint64_t count = 0;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const uint64_t b = strands->offsets.get()[s];
        const uint64_t n = strands->strandPointCount(s);
        for (uint64_t i = 1; i < n; ++i) {
            // The tail begins at the first point after the root whose channel reaches 0.5, halfway
            // through the step.
            if (tail[b + i] < 0.5f)
                continue;
            // A tail beginning at the last point leaves nothing to tie and stays out of the mean.
            // With n = 30, starts at points 1 to 28 count and 29 does not.
            if (i + 1 < n) {
                sum += laid[b + i];
                ++count;
            }
            break;
        }
    }
    // More than half of the strands must contribute, 7 of the 12, which also keeps the division
    // below from a zero count.
    ASSERT_GT(2 * count, strands->strandCount());
    const Vec3f mean = sum / static_cast<float>(count);
    const Vec3f origin = vecAt(words, 0);
    EXPECT_NEAR(origin.x, mean.x, 1e-5f);
    EXPECT_NEAR(origin.y, mean.y, 1e-5f);
    EXPECT_NEAR(origin.z, mean.z, 1e-5f);
}

TEST_F(TieKernels, AStrandOutsideEveryFilledBinTakesTheNearestOutline) {
    // Shown strands over one side of the band's top, hidden ones across the tie from them.
    std::vector<Vec3f> places;
    for (int i = 0; i < 5; ++i)
        places.push_back(normalized(Vec3f{0.2f, 1.0f, 0.1f + 0.08f * static_cast<float>(i)}));
    for (int i = 0; i < 3; ++i)
        places.push_back(normalized(Vec3f{-0.22f, 1.0f, 0.5f - 0.1f * static_cast<float>(i)}));
    auto strands = bandStrands(places, 24, 0.12f);
    // One value per strand in the order of `places`: the first five are shown and the last three
    // hidden. The list must stay as long as the strand count.
    strands->addStrandChannel("_preview", 1.0f) = {1, 1, 1, 1, 1, 0, 0, 0};
    ScalpChain chain = oneTie();
    const std::vector<Vec3f> gpu = run(chain, strands, test::sphereStrip(), {{}});
    test::expectWithinLength(*chain.cpu[0], gpu, kWalkTolerance, "hidden strands");

    // The outline as the CPU fills it, from the starts of the shown strands measured in the
    // GPU's frame.
    const std::vector<uint32_t> words = frame(0);
    // Flag 1 alone: tied, but not chained to an earlier tie, so the origin does not come from tail
    // starts.
    ASSERT_EQ(words[3], 1u);
    const Vec3f origin = vecAt(words, 0);
    const Vec3f pole = vecAt(words, 4);
    const Vec3f u1 = vecAt(words, 12);
    const Vec3f u2 = vecAt(words, 16);
    std::vector<float> azimuth;
    std::vector<float> radial;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const Vec3f v = strands->strandPoints(s)[0] - origin;
        azimuth.push_back(std::atan2(dot(v, u2), dot(v, u1)));
        // The radial measure is the chord between two unit vectors: 0 along the pole, about 1.414
        // at a right angle and 2 straight opposite.
        radial.push_back(length(normalized(v) - pole));
    }
    // The index list names the shown strands only, so the hidden ones cannot shape the outline
    // although they are laid by it.
    const auto outline = bundleProfile(azimuth, radial, {0, 1, 2, 3, 4});
    for (int bin = 0; bin < 64; ++bin)
        EXPECT_NEAR(std::bit_cast<float>(words[32 + bin]), outline[bin], 1e-6f) << "bin " << bin;
    for (uint64_t s = 5; s < 8; ++s) {
        const int bin = profileBin(azimuth[s]);
        // The hidden strands' bins must still hold a positive radius, or these strands would have
        // no outline to follow.
        EXPECT_GT(outline[bin], 0.0f) << "strand " << s << " lies in a bin filled from another";
        EXPECT_NE(profileBin(azimuth[0]), bin) << "strand " << s;
    }
}

TEST_F(TieKernels, AStartOppositeTheRingStaysWithinItsSlots) {
    // The ring point of radius 0 is the tie's centre, here straight across the ring band's
    // centre from the first strand's start: the widest route, 32 steps, whose 31 samples all
    // lie on the band and bulge out, so that start, samples and ring point fill slots 1 to 33.
    const ScalpMesh& ring = *sphereRing();
    // The second strand is there to catch an overrun: a 34th position of strand 0 would land in
    // word 136, the header of strand 1's route.
    auto strands = strandsOn(ring, {{0.0f, 1.0f, 0.0f}, {0.0f, 0.8f, 0.6f}}, 16, 0.12f);
    const Vec3f start = strands->strandPoints(0)[0];
    ASSERT_EQ(start, (Vec3f{0.0f, 1.0f, 0.0f}));
    TieSettings tie;
    tie.radius = 0.0;
    // Mirrors the start through the box's centre. With a centre at the origin, a start of (0, 1,
    // 0) gives (0, -1, 0), half the ring away, where no way round is shorter.
    tie.center = scalpFieldBox(ring).center * 2.0f - start;
    ScalpChain chain = oneTie();
    const std::vector<Vec3f> gpu = run(chain, strands, sphereRing(), {tie});
    test::expectWithinLength(*chain.cpu[0], gpu, kWalkTolerance, "opposite");
    const std::vector<uint32_t> laid = routes(0);
    EXPECT_EQ(laid[0], 33u) << "start, 31 samples and the ring point";
    EXPECT_EQ(vecAt(laid, 4 * 33), tie.center) << "the ring point in slot 33";
    EXPECT_GE(laid[kRouteWords], 2u) << "the next strand's slot 0 is its own";
    EXPECT_EQ(laid[kRouteWords + 2], 1u);
    EXPECT_EQ(vecAt(laid, kRouteWords + 4), strands->strandPoints(1)[0]);
}

TEST_F(TieKernels, AnAffectBelowOneMixesTheLayWithTheInput) {
    const auto strands = bandStrands(topPlaces(), 24, 0.12f);
    TieSettings half;
    half.affect = 0.5;
    ScalpChain chain = oneTie();
    // Segment lengths are not checked here: a point halfway between input and lay does not keep
    // them. The mean of two unit segments at right angles is only about 0.707 long.
    const std::vector<Vec3f> gpu = run(chain, strands, test::sphereStrip(), {half});
    // The CPU node lays fully; the evaluator blends its result with the input by the affect.
    StrandSet blended(*chain.cpu[0]);
    std::vector<Vec3f>& points = blended.mutablePoints();
    for (std::size_t p = 0; p < points.size(); ++p)
        points[p] = strands->points.get()[p] +
                    (chain.cpu[0]->points.get()[p] - strands->points.get()[p]) * 0.5f;
    test::expectWithinLength(blended, gpu, kWalkTolerance, "affect 0.5");
}

TEST_F(TieKernels, TheRouteBufferGoesThroughTheOversizeRefusal) {
    const auto strands = test::uniformStrands(8, 4);
    // 544 bytes is kRouteWords in bytes. The route buffer must be the largest one of the plan, or
    // another buffer would decide whether the run is refused.
    const uint64_t routeBytes = 544 * strands->strandCount();
    struct Case {
        uint64_t limit;
        bool runs;
    };
    // One byte below the need is refused and the exact size runs, so the limit itself is a size
    // that may be bound.
    for (const Case c : {Case{routeBytes - 1, false}, Case{routeBytes, true}}) {
        // Set before the engine is made, and a new engine is made for each limit, replacing the
        // fixture's.
        detail::limitGLStorageBlock(c.limit);
        engine = createGLLookEngine();
        ScalpChain chain = oneTie();
        TieSettings tie;
        tie.center = {3.0f, 0.0f, 5.0f};
        setTie(chain, 0, tie);
        chain.evaluate(strands, nullptr);
        std::string reason;
        ASSERT_TRUE(chain.planned(reason)) << reason;
        if (!c.runs) {
            EXPECT_EQ(test::thrownBy([&] { chain.run(*engine); }),
                      "GPU preview: a buffer is larger than the GPU binds");
            EXPECT_FALSE(engine->hasBuffer(slot::nodeBuffer(0, 3))) << "never bound oversized";
            continue;
        }
        test::expectWithinLength(*chain.cpu[0], chain.run(*engine), kWalkTolerance,
                                 "the route buffer at the limit");
    }
    // The limit is set through a free function and not on an engine, so it would outlast this
    // test; 0 is put back once both cases have run.
    detail::limitGLStorageBlock(0);
}

} // namespace
} // namespace velloran::gpu
