/*
 * Evaluates Clump, and Twist on a clumped result, once at thread count 1 and once at 0, and
 * expects equal content hashes. Groom builds the scalp, strands and part lines that both tests
 * read; withTubes and asFeathers copy its strands before adding channels, so one case cannot alter
 * another's input. The clump test walks a table of settings and inputs under both thread counts,
 * with a fresh operator per run so that nothing kept from the first run can supply the second.
 * Further checks make sure that the operators did real work, as equal hashes alone would also come
 * from two runs that did nothing.
 */
#include "clumpFixtures.h"
#include "guides/PartSet.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Settings = std::vector<std::pair<std::string, ParamValue>>;

// Over 8000 strands on a 32 x 32 scalp, so that every loop splits into several tasks, with a
// painted region per quarter.
struct Groom {
    // Must stay the first member: the initialisers of strands and parts dereference it, and
    // members are initialised in declaration order.
    std::shared_ptr<const ScalpMesh> scalp = optest::flatSquaresScalp(32, 0.5f);
    std::shared_ptr<StrandSet> strands = [this] {
        auto set = optest::scalpStrands(*scalp, 4, 8);
        std::vector<float>& region = set->addStrandChannel("region", 0.0f);
        for (uint64_t i = 0; i < set->strandCount(); ++i) {
            const Vec3f root = set->strandPoints(i)[0];
            // The two terms give the quarters the values 0 to 3: a root at (9, 3) gets 1 + 0 = 1,
            // one at (3, 9) gets 0 + 2 = 2 and one at (9, 9) gets 3.
            region[i] = (root.x < 8.0f ? 0.0f : 1.0f) + (root.y < 8.0f ? 0.0f : 2.0f);
        }
        return set;
    }();
    std::shared_ptr<const PartLines> parts = [this] {
        PartSet set;
        PartSet::Part part{"middle", {}};
        // One point per row of squares, with two triangle indexes per square and 32 squares per
        // row: square 12 of row 1 gives 2 * (32 + 12) = 88, and row 31 gives 2008.
        for (int j = 1; j < 32; ++j)
            part.points.push_back(StrandRoot{2 * (j * 32 + 12), 0.0f, 0.0f});
        set.parts.push_back(part);
        return std::make_shared<const PartLines>(set, *scalp);
    }();
};

std::shared_ptr<StrandSet> withTubes(const StrandSet& strands) {
    auto set = std::make_shared<StrandSet>(strands);
    std::vector<float>& tubes = set->addStrandChannel("tubeId", -1.0f);
    for (uint64_t i = 0; i < set->strandCount(); ++i) {
        const float x = set->strandPoints(i)[0].x;
        // Roots left of 4 go to tube 0 and those right of 12 to tube 1. The band between them,
        // both borders included, keeps -1, the value the channel was added with.
        tubes[i] = x < 4.0f ? 0.0f : (x > 12.0f ? 1.0f : -1.0f);
    }
    set->addStrandChannel("tubeU", 0.5f);
    set->addStrandChannel("tubeV", 0.5f);
    return set;
}

// Every strand a barb: a feather per row of triangles, its side by the half.
std::shared_ptr<StrandSet> asFeathers(const StrandSet& strands) {
    auto set = std::make_shared<StrandSet>(strands);
    // This reference and the next are still written through after further channels are added, so
    // adding a channel must leave the earlier ones in place.
    std::vector<float>& feather = set->addStrandChannel("featherId", 0.0f);
    std::vector<float>& side = set->addStrandChannel("side", 0.0f);
    std::vector<float>& barb = set->addStrandChannel("barbIndex", 0.0f);
    for (uint64_t i = 0; i < set->strandCount(); ++i) {
        const Vec3f root = set->strandPoints(i)[0];
        feather[i] = std::floor(root.y);
        side[i] = root.x < 8.0f ? -1.0f : 1.0f;
        // Counts outward from the middle line at x = 8 in steps of 0.25, so x = 6.9 and x = 9.1
        // both give floor(1.1 * 4) = 4 and only the side tells them apart.
        barb[i] = std::floor(std::fabs(root.x - 8.0f) * 4.0f);
    }
    return set;
}

TEST(ConcurrentClump, FullEvaluationsGiveTheSameBitsAtOneAndAtAllThreads) {
    const Groom groom;
    auto centers = std::make_shared<GuideSet>();
    // Ten rows of twelve guides, 1.3 apart both ways; g / 12 is an integer division. Guide 25
    // stands at x = 1.3, y = 2.6 and gets region 25 % 4 = 1.
    for (int g = 0; g < 120; ++g) {
        Guide& guide = centers->addGuide(
            3000 + g,
            optest::straightUp({0.13f * (g % 12) * 10.0f, 1.3f * (g / 12), 0.0f}, 5, 0.2f));
        guide.attributes["region"] = static_cast<float>(g % 4);
    }
    const PortValue guides{std::shared_ptr<const GuideSet>(centers)};
    const Settings shaped = {{"clumpBy", std::string("size")},
                             {"size", 0.6},
                             {"randomness", 1.0},
                             {"lockRadius", 0.2},
                             {"lockRadiusRandom", 0.5},
                             {"flatness", 0.5},
                             {"flatten", std::string("random")},
                             {"volumize", 0.3},
                             {"copyAmount", 0.5},
                             {"copyNeighbors", 3LL},
                             {"strengthRandom", 0.4},
                             {"pastTip", std::string("extend")}};
    // A case that names no centers passes an empty port value; the two flags decide whether the
    // context gets the groom's scalp and parts or null.
    struct Case {
        std::string what;
        Settings settings;
        std::shared_ptr<const StrandSet> strands;
        PortValue centers = {};
        bool scalp = true;
        bool parts = false;
    };
    const Case cases[] = {
        {"defaults", {}, groom.strands},
        {"shaped", shaped, groom.strands},
        {"repelled", {{"strength", -0.8}, {"repelRadius", 1.0}}, groom.strands},
        {"without a scalp", shaped, groom.strands, {}, false},
        {"parts and regions", {}, groom.strands, {}, true, true},
        {"tubes", shaped, withTubes(*groom.strands)},
        {"feathers", {{"count", 400LL}}, asFeathers(*groom.strands)},
        {"inputPoints",
         {{"centersFrom", std::string("inputPoints")}, {"copyAmount", 0.4}},
         groom.strands,
         guides,
         true,
         true},
        {"inputCurves",
         {{"centersFrom", std::string("inputCurves")}, {"lockRadius", 0.3}},
         groom.strands,
         guides},
    };
    for (const Case& c : cases) {
        optest::ScalpContext scalpContext(c.scalp ? groom.scalp : nullptr,
                                          c.parts ? groom.parts : nullptr);
        uint64_t hashes[2] = {};
        for (const std::size_t threads : {1, 0}) {
            const optest::ThreadCountScope scope(threads);
            // Made inside the loop, so the run at all threads starts without anything the
            // single-threaded run may have stored.
            auto op = optest::clumpWith(c.settings);
            const auto out = optest::run(*op, scalpContext.context, c.strands, c.centers);
            // Equal hashes would also come from two outputs with hardly any clumps, so the output
            // must show more than ten.
            EXPECT_GT(optest::distinctClumps(*out, "clumpId").size(), 10u) << c.what;
            hashes[threads == 0 ? 1 : 0] = out->contentHash();
        }
        EXPECT_EQ(hashes[1], hashes[0]) << c.what;
    }
}

TEST(ConcurrentClump, TwistAroundClumpsGivesTheSameBitsAtOneAndAtAllThreads) {
    const Groom groom;
    optest::ScalpContext scalpContext(groom.scalp);
    auto clump = optest::makeOperator("Clump");
    // Clumped once, outside both thread scopes, so the two Twist runs read the very same strands.
    const auto clumped = optest::run(*clump, scalpContext.context, groom.strands);
    uint64_t hashes[2] = {};
    for (const std::size_t threads : {1, 0}) {
        const optest::ThreadCountScope scope(threads);
        auto twist = optest::makeOperator("Twist");
        twist->params().set("turns", 0.7);
        hashes[threads == 0 ? 1 : 0] = optest::evaluateOn(*twist, clumped)->contentHash();
    }
    EXPECT_EQ(hashes[1], hashes[0]);
    // Fails if Twist handed its input on unchanged, which the comparison above would not notice.
    EXPECT_NE(hashes[0], clumped->contentHash());
}

} // namespace
} // namespace velloran
