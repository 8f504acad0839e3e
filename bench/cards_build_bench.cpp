// The card builder on a full groom: 200,000 strands of 16 points in 2,000 clumps (one stray
// strand each, without a clump) and 500 vaned feathers of 40 barbs, at 1 thread and at all
// (argument 0), the whole build and each phase; the card point grid's nearest queries beside
// nanoflann's; the Cards node when no cards are wanted.
#include "ThreadScope.h"
#include "cards/CardPointGrid.h"
#include "cards/CardsSettings.h"
#include "cards/StrandShading.h"
#include "cards/buildCards.h"
#include "cards/buildFeatherCards.h"
#include "cards/cardColorSamples.h"
#include "cards/detail/HairCards.h"
#include "cards/detail/cardBraids.h"
#include "cards/detail/cardClumps.h"
#include "cards/detail/cardLooseStrands.h"
#include "cards/groupStrands.h"
#include "cards/mergeGroupsToBudget.h"
#include "cards/quantile.h"
#include "cards/shareCardTextures.h"
#include "graph/EvalContext.h"
#include "graph/paramSpecs.h"
#include "mesh/ScalpMesh.h"
#include "operators/CardsOp.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace velloran {
namespace {

using bench::ThreadScope;

// The sheet spans 0 to 1 in x and y. The feathers start at x = 1.2, so they stay clear of it and
// of the clumps.
constexpr int gridQuads = 158; // 2 x 158^2 = 49,928 triangles
constexpr std::size_t clumpsAcross = 40;
constexpr std::size_t clumpsAlong = 50;
constexpr std::size_t clumpCount = clumpsAcross * clumpsAlong; // 2,000
// One strand in each clump is a stray, so 198,000 strands carry a clump id and 2,000 do not. The
// 500 feathers add 41 strands each, which brings the set to 220,500.
constexpr std::size_t strandsPerClump = 100;                   // 200,000 strands
constexpr std::size_t pointsPerStrand = 16;
constexpr std::size_t featherCount = 500;
// Two vanes of 20 make the 40 barbs of a feather.
constexpr std::size_t barbsPerVane = 20;

// Real time is needed since the work runs on other threads too, whose CPU time the calling thread
// does not see.
void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

float unitHash(uint64_t a, uint64_t b) { return unitFloat(hashCombine(a, b)); }

// The whole build and the separate phases take their settings from here, so their times can be set
// side by side.
CardsSettings benchSettings() {
    CardsSettings settings;
    settings.maxCards = 5000;
    settings.cardsPerClump = 4;
    settings.layers = 2;
    settings.variations = 16;
    settings.flyawayCards = 200;
    return settings;
}

// A wavy sheet of 49,928 triangles with the clumps rising from it and the feathers beside it.
struct Groom {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const StrandSet> strands;

    // Strands are added in two blocks, clumps and then feathers, while four side lists record
    // their tags. The lists become channels at the end, once their lengths match the strand count.
    Groom() {
        std::vector<Vec3f> points;
        const float step = 1.0f / gridQuads;
        const auto height = [](float u, float v) {
            return 0.05f * std::sin(6.0f * u) * std::cos(5.0f * v);
        };
        for (int y = 0; y <= gridQuads; ++y)
            for (int x = 0; x <= gridQuads; ++x) {
                const float u = static_cast<float>(x) * step, v = static_cast<float>(y) * step;
                points.push_back({u, v, height(u, v)});
            }
        std::vector<ScalpMesh::Triangle> triangles;
        const auto at = [](int x, int y) { return static_cast<int32_t>(y * (gridQuads + 1) + x); };
        for (int y = 0; y < gridQuads; ++y)
            for (int x = 0; x < gridQuads; ++x) {
                triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
            }
        scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));

        auto set = std::make_shared<StrandSet>();
        std::vector<float> clumpIds;
        std::vector<float> featherIds;
        std::vector<float> shafts;
        std::vector<float> sides;
        // Must be called exactly once after each addStrand. The lists are matched to strands by
        // position, so one missed call would shift the tags of all later strands.
        const auto tag = [&](float clump, float feather, float shaft, float side) {
            clumpIds.push_back(clump);
            featherIds.push_back(feather);
            shafts.push_back(shaft);
            sides.push_back(side);
        };
        const float inf = std::numeric_limits<float>::infinity();
        std::vector<Vec3f> strand(pointsPerStrand);
        const std::vector<float> widths(pointsPerStrand, 0.001f);
        for (std::size_t c = 0; c < clumpCount; ++c) {
            const float cu = (0.5f + static_cast<float>(c % clumpsAcross)) / clumpsAcross;
            const float cv = (0.5f + static_cast<float>(c / clumpsAcross)) / clumpsAlong;
            const Vec3f lean{0.1f * unitHash(c, 1) - 0.05f, 0.08f, 0.15f};
            for (std::size_t s = 0; s < strandsPerClump; ++s) {
                const uint64_t id = c * strandsPerClump + s;
                const bool stray = s == 7;
                // The stray stands at 0.012, just outside the 0.008 disc of its clump and within
                // the clump spacing of 0.02, so it is near its clump without belonging to it. The
                // others are spread evenly over the disc by the square root.
                const float radius = stray ? 0.012f : 0.008f * std::sqrt(unitHash(id, 2));
                const float angle = 6.2831853f * unitHash(id, 3);
                const float u = cu + radius * std::cos(angle), v = cv + radius * std::sin(angle);
                // The search has no distance limit, so each root gets a location on the sheet.
                const SurfacePoint root = scalp->closestPoint({u, v, height(u, v)}, inf);
                for (std::size_t k = 0; k < pointsPerStrand; ++k) {
                    const float t = static_cast<float>(k) / (pointsPerStrand - 1);
                    const Vec3f curl{0.01f * std::sin(9.0f * t + angle), 0.0f,
                                     0.01f * std::cos(9.0f * t + angle)};
                    // The curl is multiplied by t, so it is zero at the root and the strand starts
                    // exactly on the surface.
                    strand[k] = root.position + lean * t + curl * t;
                }
                set->addStrand(id, strand, widths, root.location);
                // A value of -1 stands for no clump. The same value in the feather column marks a
                // strand as hair.
                tag(stray ? -1.0f : static_cast<float>(c), -1.0f, 0.0f, 0.0f);
            }
        }
        for (std::size_t f = 0; f < featherCount; ++f) {
            // Feathers stand in 20 rows of 25: feather 30 is column 5 of row 1, at x = 1.2 + 0.2 =
            // 1.4 and y = 0.05.
            const Vec3f base{1.2f + 0.04f * static_cast<float>(f % 25),
                             0.05f * static_cast<float>(f / 25), 0.0f};
            const float length = 0.08f + 0.04f * unitHash(f, 4);
            std::vector<Vec3f> shaft(9);
            for (std::size_t k = 0; k < 9; ++k)
                shaft[k] = base + Vec3f{0.0f, length * static_cast<float>(k) / 8.0f, 0.0f};
            // Hair ids end at 199,999, and a feather uses 41 of the 100 ids set aside for it, so
            // ids never collide.
            const auto id = static_cast<uint64_t>(1000000 + f * 100);
            // Feather strands get an empty root, since they do not grow from the sheet.
            set->addStrand(id, shaft, std::vector<float>(9, 0.001f), {});
            tag(-1.0f, static_cast<float>(f), 1.0f, 0.0f);
            for (std::size_t b = 0; b < 2 * barbsPerVane; ++b) {
                // Barbs come in pairs: even ones point to +x and odd ones to -x. b / 2 is the same
                // for both, so b = 6 and 7 leave the shaft at the same height, 0.1 + 0.8 x 3 / 20
                // = 0.22 of its length.
                const float side = b % 2 == 0 ? 1.0f : -1.0f;
                const float along = 0.1f + 0.8f * static_cast<float>(b / 2) / barbsPerVane;
                const Vec3f from = base + Vec3f{0.0f, length * along, 0.0f};
                // Barbs shorten toward the tip, from 0.282 of the shaft's length at the lowest
                // pair to about 0.145 at the highest, where along is 0.86.
                const float reach = 0.3f * length * (1.0f - 0.6f * along);
                std::vector<Vec3f> barb(8);
                for (std::size_t k = 0; k < 8; ++k) {
                    const float t = static_cast<float>(k) / 7.0f;
                    // The barb runs sideways and slightly up the shaft in a straight line, while
                    // the squared term bends it out of the feather's plane, so a feather is not
                    // entirely flat.
                    barb[k] =
                        from + Vec3f{side * reach * t, 0.2f * reach * t, 0.1f * reach * t * t};
                }
                set->addStrand(id + 1 + b, barb, std::vector<float>(8, 0.0005f), {});
                tag(-1.0f, static_cast<float>(f), 0.0f, side);
            }
        }
        // The channels are assigned after the last strand, when each list has one value per
        // strand. Their defaults agree with the tags for untagged strands: -1 for no clump or
        // feather, 0 for no shaft or side.
        set->addStrandChannel("clumpId", -1.0f) = clumpIds;
        set->addStrandChannel("featherId", -1.0f) = featherIds;
        set->addStrandChannel("isShaft", 0.0f) = shafts;
        set->addStrandChannel("side", 0.0f) = sides;
        // From here on the set is shared as const, so no benchmark can change the groom another
        // one reads.
        strands = std::move(set);
    }

    static const Groom& get() {
        static const Groom groom;
        return groom;
    }
};

// The length goes in before the bytes, so a point that moves from the end of one list to the start
// of the next changes the result. Raw bytes are hashed, so even 0.0 and -0.0 count as different.
uint64_t hashVectors(uint64_t h, const std::vector<Vec3f>& v) {
    return hashRawBytes(hashCombine(h, static_cast<uint64_t>(v.size())), v.data(),
                        v.size() * sizeof(Vec3f));
}

// What two builds must agree on, as one number.
uint64_t cardsHash(const std::vector<CardMesh::Card>& cards) {
    uint64_t h = cards.size();
    for (const CardMesh::Card& card : cards) {
        // Each step feeds the last hash into the next, so the order of the cards counts as well as
        // their content.
        h = hashVectors(h, card.spinePoints);
        h = hashVectors(h, card.rowPoints);
        h = hashVectors(h, card.colorSamples);
        // Takes eight bytes for an index, so this must change along with the index type.
        h = hashRawBytes(h, card.strandIndices.data(), card.strandIndices.size() * 8);
        // Widening through a signed type first gives a negative owner one fixed 64-bit value.
        h = hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(card.textureOwner)));
        h = hashCombine(h, static_cast<uint64_t>(card.mirrored));
    }
    return h;
}

void BM_BuildCards(benchmark::State& state) {
    const Groom& groom = Groom::get();
    // The reference is built once per process, at one thread, whichever case runs first. Its
    // thread scope ends with the lambda, before the case sets its own count, and the work stays
    // outside the timed loop.
    static const uint64_t oneThread = [&] {
        const ThreadScope one(1);
        return cardsHash(buildCards(*groom.strands, groom.scalp.get(), benchSettings()));
    }();
    const ThreadScope threads(state.range(0));
    // Declared outside the loop so that the cards of the last pass are still there to be hashed
    // afterwards.
    std::vector<CardMesh::Card> cards;
    for (auto _ : state) {
        cards = buildCards(*groom.strands, groom.scalp.get(), benchSettings());
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["cards"] = static_cast<double>(cards.size());
    // Reads 1 only if the last build matches the one-thread build bit for bit in the hashed
    // fields, so a result that depends on thread timing shows up as 0.
    state.counters["sameAsOneThread"] = cardsHash(cards) == oneThread ? 1.0 : 0.0;
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * groom.strands->strandCount()));
}

void BM_FeatherCards(benchmark::State& state) {
    const Groom& groom = Groom::get();
    const ThreadScope threads(state.range(0));
    for (auto _ : state) {
        // The builder marks the strands it uses in this list, so each pass needs a cleared one.
        // Its allocation is part of the measured time.
        std::vector<uint8_t> taken(groom.strands->strandCount(), 0);
        benchmark::DoNotOptimize(
            buildFeatherCards(*groom.strands, groom.scalp.get(), benchSettings(), taken).data());
    }
}

// What the phases after the feathers start from, made once.
struct HairState {
    // The strands the feather cards have used, kept as it was right after that phase.
    std::vector<uint8_t> taken;
    std::vector<int32_t> groups;
    int budget = 0;
    int clumpBudget = 0;
    // The cards from before the clump phase, where BM_ClumpCards starts. The next member adds the
    // clump cards to them and is where BM_LooseStrands starts.
    detail::HairCards braids;
    detail::HairCards hair;
    detail::LooseStrands loose;
    std::vector<CardMesh::Card> cards; // hair and flyaway cards, before texture sharing

    // Runs the phases in order, each one working on what the last left over, and keeps a copy
    // wherever a later benchmark has to start from the state in between.
    HairState() {
        const Groom& groom = Groom::get();
        const CardsSettings settings = benchSettings();
        taken.assign(groom.strands->strandCount(), 0);
        const auto feathers = buildFeatherCards(*groom.strands, groom.scalp.get(), settings, taken);
        // Feather cards count against the total: 500 of them would leave 4,500 of the 5,000. The
        // floor of 1 keeps the budget positive when the feathers use it up.
        budget = std::max(1, settings.maxCards - static_cast<int>(feathers.size()));
        groups = groupStrands(*groom.strands, settings, taken);
        // A copy, so that the braid and clump phases do not alter the list BM_GroupStrands starts
        // from.
        std::vector<uint8_t> used = taken;
        detail::cardBraids(*groom.strands, groom.scalp.get(), settings, used, groups, braids);
        clumpBudget = std::max(1, budget - static_cast<int>(braids.cards.size()));
        // Groups are merged after the braids are carded, because the budget for clumps is what the
        // braids leave.
        mergeGroupsToBudget(*groom.strands, groups, clumpBudget, settings.minStrands);
        // Copied before the clump phase appends to it, so the braids alone remain available.
        hair = braids;
        loose = detail::cardClumps(*groom.strands, groom.scalp.get(), settings, used, groups,
                                   clumpBudget, hair);
        // The loose strand phase gets both arguments to modify. Working on copies leaves the two
        // members as that phase's untouched input.
        detail::HairCards joined = hair;
        detail::LooseStrands left = loose;
        cards = detail::cardLooseStrands(*groom.strands, groom.scalp.get(), settings, left, budget,
                                         joined);
        // Clump and braid cards go in front of the flyaway cards, which gives the texture
        // benchmarks one list.
        cards.insert(cards.begin(), joined.cards.begin(), joined.cards.end());
    }

    static const HairState& get() {
        static const HairState state;
        return state;
    }
};

void BM_GroupStrands(benchmark::State& state) {
    const Groom& groom = Groom::get();
    // Fetched before the thread scope opens, so the first use builds the state outside this case's
    // thread setting and outside the loop. The other phase benchmarks follow the same order.
    const HairState& hair = HairState::get();
    const ThreadScope threads(state.range(0));
    for (auto _ : state) {
        // The merge changes the groups in place, so both steps run on a fresh list, and the time
        // covers the pair.
        std::vector<int32_t> groups = groupStrands(*groom.strands, benchSettings(), hair.taken);
        mergeGroupsToBudget(*groom.strands, groups, hair.clumpBudget, 3);
        benchmark::DoNotOptimize(groups.data());
    }
}

void BM_ClumpCards(benchmark::State& state) {
    const Groom& groom = Groom::get();
    const HairState& hair = HairState::get();
    const ThreadScope threads(state.range(0));
    for (auto _ : state) {
        // The clump phase appends to its card list, so each pass starts from the braids again.
        // This copy is within the measured time.
        detail::HairCards cards = hair.braids;
        benchmark::DoNotOptimize(detail::cardClumps(*groom.strands, groom.scalp.get(),
                                                    benchSettings(), hair.taken, hair.groups,
                                                    hair.clumpBudget, cards)
                                     .strands.data());
    }
}

void BM_LooseStrands(benchmark::State& state) {
    const Groom& groom = Groom::get();
    const HairState& hair = HairState::get();
    const ThreadScope threads(state.range(0));
    std::size_t flyaways = 0;
    for (auto _ : state) {
        // Both inputs are changed by the call and must be copied anew for each pass. The clock is
        // stopped meanwhile, so the copies are not counted.
        state.PauseTiming();
        detail::HairCards cards = hair.hair;
        detail::LooseStrands loose = hair.loose;
        state.ResumeTiming();
        flyaways = detail::cardLooseStrands(*groom.strands, groom.scalp.get(), benchSettings(),
                                            loose, hair.budget, cards)
                       .size();
    }
    state.counters["flyawayCards"] = static_cast<double>(flyaways);
    state.counters["looseStrands"] = static_cast<double>(hair.loose.strands.size());
}

void BM_ShareTextures(benchmark::State& state) {
    const Groom& groom = Groom::get();
    const HairState& hair = HairState::get();
    const ThreadScope threads(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Sharing rewrites the cards, so a second pass over the same list would start from cards
        // already shared. The copy is made with the clock stopped.
        std::vector<CardMesh::Card> cards = hair.cards;
        state.ResumeTiming();
        shareCardTextures(cards, groom.strands.get(), 16, true);
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["cards"] = static_cast<double>(hair.cards.size());
}

void BM_ColorSamples(benchmark::State& state) {
    const Groom& groom = Groom::get();
    const HairState& hair = HairState::get();
    const ThreadScope threads(state.range(0));
    // One copy serves all passes, since a pass just overwrites the color samples and the edge
    // iridescence.
    std::vector<CardMesh::Card> cards = hair.cards;
    for (auto _ : state) {
        // The shading is made inside the loop so that its setup is counted too. The tasks share it
        // read-only, and each writes to its own card.
        const StrandShading shading(*groom.strands, Vec3f{0.3f, 0.2f, 0.12f});
        parallelFor(
            0, cards.size(),
            [&](std::size_t i) {
                cards[i].colorSamples = cardColorSamples(cards[i], *groom.strands, shading);
                cards[i].edgeIridescence = cardEdgeIridescence(cards[i], *groom.strands, shading);
            },
            16);
        benchmark::DoNotOptimize(cards.data());
    }
}

// The loose strands' first points and the card roots, with the reach the builder gives them.
struct RootQueries {
    // The points of both the grid and the tree. An index that either search returns refers to this
    // list.
    std::vector<Vec3f> roots;
    std::vector<Vec3f> queries;
    float mw = 0.0f;

    RootQueries() {
        const HairState& hair = HairState::get();
        const StrandSet& strands = *Groom::get().strands;
        std::vector<float> widths;
        for (const CardMesh::Card& card : hair.hair.cards) {
            roots.push_back(card.spinePoints.front());
            widths.push_back(card.spineWidths.front());
        }
        // The median root width sets the scale of the searches. The floor keeps the cell size and
        // the radius above zero when that median is 0.
        mw = std::max(quantileOfMedian(widths), 1e-6f);
        for (uint64_t s : hair.loose.strands)
            queries.push_back(strands.strandPoints(s)[0]);
    }
    static float quantileOfMedian(const std::vector<float>& widths) {
        // Takes the element at rank size / 2, which for an even count is the upper of the middle
        // two: rank 2 for four widths. The list must not be empty.
        return detail::selectNth(widths.data(), widths.size(), widths.size() / 2);
    }
    static const RootQueries& get() {
        static const RootQueries q;
        return q;
    }
    // The dataset interface nanoflann reads.
    std::size_t kdtree_get_point_count() const { return roots.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const {
        return d == 0 ? roots[i].x : d == 1 ? roots[i].y : roots[i].z;
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        // Returning false tells nanoflann to compute the bounding box itself from the points.
        return false;
    }
};

using RootTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, RootQueries>,
                                        RootQueries, 3, uint32_t>;

// nanoflann's search for the nearest point strictly within a squared radius.
class NearestWithin {
public:
    using DistanceType = float;
    using IndexType = uint32_t;
    using CountType = std::size_t;
    // Starting the best distance at the squared radius makes the limit and the search for the
    // nearest one and the same comparison.
    explicit NearestWithin(float squaredRadius) : best_(squaredRadius) {}
    std::size_t size() const { return found_ ? 1 : 0; }
    bool full() const { return true; }
    // With a radius of 0.03 the limit starts at 0.0009. A point at exactly 0.0009 is refused, one
    // at 0.0004 is taken, and a later one at 0.0005 is refused. At equal distances the first one
    // found stays. The result is always true, so the tree goes on searching.
    bool addPoint(float dist, uint32_t index) {
        if (dist < best_) {
            best_ = dist;
            index_ = index;
            found_ = true;
        }
        return true;
    }
    // The tree skips branches farther than this, so the value shrinking with each hit is what
    // speeds up the search.
    float worstDist() const { return best_; }
    // Gives -1 when nothing was within reach, so both benchmarks can count their hits by the same
    // test.
    int64_t index() const { return found_ ? static_cast<int64_t>(index_) : -1; }

private:
    float best_;
    // Has a meaning only once found_ is set; until then 0 would look like a real point.
    uint32_t index_ = 0;
    bool found_ = false;
};

void BM_CardPointGridNearest(benchmark::State& state) {
    const RootQueries& q = RootQueries::get();
    const ThreadScope threads(state.range(0));
    // Built once before the loop, so that this measures queries alone. Cells are 2 median widths
    // wide and the search reaches 3, so a query has to look beyond its own cell.
    const CardPointGrid grid(q.roots, 2.0f * q.mw);
    std::vector<int64_t> found(q.queries.size());
    for (auto _ : state)
        parallelFor(
            0, q.queries.size(),
            [&](std::size_t i) { found[i] = grid.nearest(q.queries[i], 3.0f * q.mw).index; }, 256);
    // Should equal the count of the nanoflann case, which has the same points, queries and radius.
    // A difference means the two searches disagree.
    state.counters["found"] = static_cast<double>(
        std::count_if(found.begin(), found.end(), [](int64_t i) { return i >= 0; }));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * q.queries.size()));
}

void BM_NanoflannNearest(benchmark::State& state) {
    const RootQueries& q = RootQueries::get();
    const ThreadScope threads(state.range(0));
    const RootTree tree(3, q, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const float r = 3.0f * q.mw;
    std::vector<int64_t> found(q.queries.size());
    for (auto _ : state)
        parallelFor(
            0, q.queries.size(),
            [&](std::size_t i) {
                // The distances of this metric are squared, so the radius is squared as well. A
                // new result object per query resets the limit.
                NearestWithin result(r * r);
                const float p[3] = {q.queries[i].x, q.queries[i].y, q.queries[i].z};
                tree.findNeighbors(result, p, nanoflann::SearchParams());
                found[i] = result.index();
            },
            256);
    state.counters["found"] = static_cast<double>(
        std::count_if(found.begin(), found.end(), [](int64_t i) { return i >= 0; }));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * q.queries.size()));
}

void BM_CardPointGridBuild(benchmark::State& state) {
    const RootQueries& q = RootQueries::get();
    for (auto _ : state) {
        // The grid is made and destroyed within a pass, so the time includes freeing it.
        const CardPointGrid grid(q.roots, 2.0f * q.mw);
        benchmark::DoNotOptimize(&grid);
    }
}

void BM_NanoflannBuild(benchmark::State& state) {
    const RootQueries& q = RootQueries::get();
    for (auto _ : state) {
        const RootTree tree(3, q, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(&tree);
    }
}

void BM_CardsNodeWithoutCards(benchmark::State& state) {
    const Groom& groom = Groom::get();
    CardsOp op;
    applyParamSpecs(op);
    EvalContext context;
    // The input is wrapped once and holds a shared pointer to the groom, so the loop measures the
    // node itself and not the setup of its input.
    const std::vector<PortValue> inputs{PortValue{groom.strands}};
    for (auto _ : state)
        benchmark::DoNotOptimize(op.evaluate(context, inputs));
}

BENCHMARK(BM_BuildCards)->Apply(threadArgs);
BENCHMARK(BM_FeatherCards)->Apply(threadArgs);
BENCHMARK(BM_GroupStrands)->Apply(threadArgs);
BENCHMARK(BM_ClumpCards)->Apply(threadArgs);
BENCHMARK(BM_LooseStrands)->Apply(threadArgs);
BENCHMARK(BM_ShareTextures)->Apply(threadArgs);
BENCHMARK(BM_ColorSamples)->Apply(threadArgs);
BENCHMARK(BM_CardPointGridNearest)->Apply(threadArgs);
BENCHMARK(BM_NanoflannNearest)->Apply(threadArgs);
// The two builds take no thread argument. They are far shorter than the phases above, hence the
// finer unit.
BENCHMARK(BM_CardPointGridBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NanoflannBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardsNodeWithoutCards)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace velloran
