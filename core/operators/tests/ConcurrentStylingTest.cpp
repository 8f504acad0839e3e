/*
 * Runs Curl, Braid and MeshCut over a table of settings and expects the same output hash at one
 * thread and at all threads. The inputs, a large strand set with clumps, a set of braid guides and
 * a box mesh, are built once and shared by the cases. hashesAtOneAndAll makes a new node per
 * thread count, sets its parameters and evaluates it. The test then also requires the hash to
 * differ from the input's.
 */
#include "braidFixtures.h"
#include "curlFixtures.h"
#include "meshCutFixtures.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Settings = std::vector<std::pair<std::string, ParamValue>>;

// The node's output hash on these inputs at one thread and at all threads.
std::pair<uint64_t, uint64_t> hashesAtOneAndAll(const std::string& type, const Settings& settings,
                                                const std::vector<PortValue>& inputs) {
    uint64_t hashes[2] = {};
    for (const std::size_t threads : {1u, 0u}) {
        const optest::ThreadCountScope scope(threads);
        // A new node per thread count keeps anything stored by the first evaluation out of the
        // second.
        auto node = optest::makeOperator(type);
        for (const auto& [name, value] : settings)
            node->params().set(name, value);
        EvalContext context;
        const auto out = sharedInput<StrandSet>(node->evaluate(context, inputs));
        hashes[threads == 0 ? 1 : 0] = out->contentHash();
    }
    return {hashes[0], hashes[1]};
}

TEST(ConcurrentStyling, FullEvaluationsGiveTheSameBitsAtOneAndAtAllThreads) {
    // Enough strands that every loop splits into many tasks, with clumps of seven.
    auto strands = optest::wavyStrands(3000, 12);
    std::vector<float>& clumps = strands->addStrandChannel("clumpId", -1.0f);
    // Integer division puts strands 0 to 6 in clump 0. As 3000 is 428 * 7 + 4, the last clump,
    // 428, has only four members.
    for (std::size_t i = 0; i < clumps.size(); ++i)
        clumps[i] = static_cast<float>(i / 7);
    const PortValue in{std::shared_ptr<const StrandSet>(strands)};
    std::vector<Guide> paths;
    // Guide b runs along x from 250 * b to 100 beyond it: guide 11 goes from 2750 to 2850, with a
    // gap of 150 between neighbours.
    for (uint64_t b = 0; b < 12; ++b)
        paths.push_back(braidtest::straightGuide(b, {250.0f * static_cast<float>(b), 0, 0},
                                                 {250.0f * static_cast<float>(b) + 100.0f, 0, 0},
                                                 20));
    const PortValue braids{braidtest::guideSet(paths)};
    const PortValue box{meshcut::box(30.0f)};
    struct Case {
        std::string what;
        std::string type;
        Settings settings;
        std::vector<PortValue> inputs;
    };
    // The inputs are listed in port order with the strands first. The picked braids case leaves
    // its second port empty, where the other two Braid cases pass guides.
    const Case cases[] = {
        {"curl in place", "Curl", {{"tolerance", 0.0}, {"spacingRandom", 0.5}}, {in}},
        {"curl rebuilt", "Curl", {{"frequency", 6.0}, {"weight", 1.0}}, {in}},
        {"zigzag", "Curl", {{"shape", std::string("zigzag")}, {"frequency", 4.0}}, {in}},
        {"ringlets", "Curl", {{"coherence", std::string("clump")}, {"frequency", 3.0}}, {in}},
        {"picked braids", "Braid", {{"region", 40.0}}, {in, PortValue{}}},
        {"braids", "Braid", {{"region", 90.0}, {"style", std::string("rope")}}, {in, braids}},
        {"fed braids", "Braid", {{"feed", true}, {"feedDistance", 60.0}}, {in, braids}},
        {"cut", "MeshCut", {{"offset", 0.1}}, {in, box}},
    };
    for (const Case& c : cases) {
        const auto [one, all] = hashesAtOneAndAll(c.type, c.settings, c.inputs);
        EXPECT_EQ(all, one) << c.what;
        // A node that passed its input on would also give equal hashes at both thread counts, so
        // the result must differ from the strands that every case feeds in first.
        EXPECT_NE(one, strands->contentHash()) << c.what << " changed nothing";
    }
}

} // namespace
} // namespace velloran
