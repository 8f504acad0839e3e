/*
 * Checks that the look operators give a strand the same channel values whatever the thread count
 * and wherever the strand stands in the set. For a row of the case table it evaluates one operator
 * on the input at one thread, then at eight threads on the input and on a reordered copy. Outputs
 * in different orders cannot be compared by position or by content hash, so byId first files the
 * channel values under the strand ids.
 */
#include "lookFixtures.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace velloran {
namespace {

using optest::evaluateOn;
using optest::makeOperator;
using optest::Setting;

struct LookCase {
    const char* type;
    std::vector<Setting> settings;
    // Chooses which of lookInput's two inputs the case runs on: barbs of feathers, or plain
    // strands with clumps.
    bool feathers;
};

const LookCase lookCases[] = {
    {"HairColor",
     {{"hueRandom", 0.3},
      {"saturationRandom", 0.2},
      {"greys", 0.2},
      {"tipStrength", 0.8},
      {"tipOffsetRandom", 0.3},
      {"specularRandom", 0.5},
      {"roughness", 0.7},
      {"tilt", 4.0}},
     false},
    {"Bands", {{"guards", 0.7}, {"count", 3LL}}, false},
    {"Bands", {{"guards", 0.4}, {"guardsBy", std::string("longest")}}, false},
    {"FeatherColor", {{"iridescence", 0.5}, {"iridescenceOn", std::string("pattern")}}, true},
    {"RenderData", {{"opacityRandom", 0.6}, {"opacityProfile", linearRamp(1.0f, 0.3f)}}, false},
};

std::shared_ptr<StrandSet> lookInput(bool feathers) {
    if (!feathers) {
        auto strands = optest::wavyStrands(std::vector<uint64_t>(1500, 5));
        strands->addStrandChannel("clumpId", 0.0f);
        // Clump members lie 37 indexes apart, strands 0, 37, 74 and so on, so a clump is spread
        // over the whole index range and not confined to one stretch of a parallel loop.
        std::vector<float>& clumps = *strands->mutableStrandChannel("clumpId");
        for (std::size_t i = 0; i < clumps.size(); ++i)
            clumps[i] = static_cast<float>(i % 37);
        return strands;
    }
    std::vector<looktest::Barb> barbs;
    // The integer division k / 30 makes 50 feathers of 30 barbs, and odd and even k take opposite
    // sides: barb 45 belongs to feather 1 with side 1, barb 46 to the same feather with side -1.
    for (int k = 0; k < 1500; ++k)
        barbs.push_back({0.001f * static_cast<float>(k % 700), 0.3f, 0.8f, k % 2 ? 1.0f : -1.0f,
                         static_cast<float>(k / 30)});
    return looktest::featherStrands(barbs, 5);
}

// Every channel of the output, each strand's values under its id.
std::map<std::string, std::map<uint64_t, std::vector<float>>> byId(const StrandSet& strands) {
    std::map<std::string, std::map<uint64_t, std::vector<float>>> channels;
    const std::vector<uint64_t>& ids = strands.ids.get();
    // The prefixes keep a strand channel and a point channel of the same name from sharing one
    // entry.
    for (const std::string& name : strands.strandChannelNames())
        for (uint64_t i = 0; i < ids.size(); ++i)
            channels["strand " + name][ids[i]] = {(*strands.strandChannel(name))[i]};
    for (const std::string& name : strands.pointChannelNames()) {
        const std::vector<float>& values = *strands.pointChannel(name);
        for (uint64_t i = 0; i < ids.size(); ++i) {
            // Point channels lie end to end over the strands, so a strand's values start at its
            // offset and run for its own point count.
            const uint64_t first = strands.offsets.get()[i];
            channels["point " + name][ids[i]].assign(
                values.begin() + first, values.begin() + first + strands.strandPointCount(i));
        }
    }
    return channels;
}

TEST(ConcurrentLook, ChannelsByIdDoNotDependOnThreadsOrOrder) {
    for (const LookCase& c : lookCases) {
        const auto input = lookInput(c.feathers);
        std::vector<uint64_t> order(input->strandCount());
        std::iota(order.begin(), order.end(), 0);
        // Reversed and then rotated by 100, the 1500 indexes run from 1399 down to 0 and then from
        // 1499 down to 1400, so neighbours change places as well as the two ends.
        std::reverse(order.begin(), order.end());
        std::rotate(order.begin(), order.begin() + 100, order.end());
        const auto shuffled = std::make_shared<StrandSet>(input->subset(order));
        const auto op = makeOperator(c.type, c.settings);
        std::shared_ptr<const StrandSet> one;
        {
            // The braces end this scope before the one with eight threads begins, so the two
            // settings do not nest.
            optest::ThreadCountScope threads(1);
            one = evaluateOn(*op, input);
        }
        std::shared_ptr<const StrandSet> many;
        std::shared_ptr<const StrandSet> reordered;
        {
            optest::ThreadCountScope threads(8);
            many = evaluateOn(*op, input);
            reordered = evaluateOn(*op, shuffled);
        }
        // The maps compare floats with ==, without tolerance, so the smallest difference in a
        // value fails the case.
        const auto expected = byId(*one);
        EXPECT_EQ(byId(*many), expected) << c.type;
        EXPECT_EQ(byId(*reordered), expected) << c.type << " shuffled";
    }
}

} // namespace
} // namespace velloran
