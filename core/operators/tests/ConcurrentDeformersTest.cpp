/*
 * Evaluates six deformers fully and then incrementally at thread counts 1 and 0, and expects the
 * same content hashes for both kinds of run. The incremental run continues from the output that
 * the same operator has just made, so the full run has to come first. A last part does the same
 * for RestoreLength in its scale mode, which gets a deformed set together with a reference set.
 */
#include "deformFixtures.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::Setting;

// Full and incremental runs of each deformer on strands that split into many tasks.
TEST(ConcurrentDeformers, GiveTheSameBitsAtOneAndAllThreadsFullAndIncremental) {
    const auto before = optest::manyFixtureStrands(400);
    std::vector<uint32_t> changed;
    // Lists 0, 5, 10 up to 1595, 320 strands; the 5 appended afterwards makes the list hold a
    // duplicate and end out of order, which the incremental runs have to cope with.
    for (uint32_t i = 0; i < 1600; i += 5)
        changed.push_back(i);
    changed.push_back(5);
    const auto after = optest::movedStrands(*before, changed, {0.01f, 0.0f, 0.02f});
    struct Case {
        const char* type;
        std::vector<Setting> settings;
    };
    const Case cases[] = {
        {"Bend", {{"angle", 50.0}, {"randomness", 0.5}}},
        {"Gravity", {{"stiffness", 0.2}}},
        {"Displace", {}},
        {"Direction", {{"rollRandom", 30.0}}},
        {"Transform", {{"rotate", Vec3f{5, 10, 15}}, {"scaleRandom", 0.5}}},
        {"RestoreLength", {{"mode", std::string("even")}}},
    };
    for (const Case& c : cases) {
        // The first index is the thread setting, 0 for one thread and 1 for all, as threads == 0
        // converts to 1; the second is 0 for the full run and 1 for the incremental one.
        uint64_t hashes[2][2] = {};
        for (const std::size_t threads : {1u, 0u}) {
            const optest::ThreadCountScope scope(threads);
            optest::ScalpContext scalp(optest::uvSquare());
            auto op = optest::makeOperator(c.type, c.settings);
            const auto previous = optest::evaluateOn(*op, before, &scalp.context);
            const auto run = optest::evaluateIncrementallyOn(
                *op, after, previous, optest::listed(changed), false, &scalp.context);
            // A declined run gives no incremental result to compare, so the test stops here
            // instead of hashing one.
            ASSERT_TRUE(run.handled) << c.type;
            hashes[threads == 0][0] = previous->contentHash();
            hashes[threads == 0][1] = run.output->contentHash();
        }
        EXPECT_EQ(hashes[0][0], hashes[1][0]) << c.type << " full";
        EXPECT_EQ(hashes[0][1], hashes[1][1]) << c.type << " incremental";
    }
    // RestoreLength's full pass makes the points private from inside its parallel loop.
    const auto reference = optest::wavyStrands(3000, 8);
    // With an empty list and a zero offset nothing moves, so the deformed input has the same
    // points as its reference.
    const auto deformed = optest::movedStrands(*reference, {}, {});
    uint64_t restored[2] = {};
    for (const std::size_t threads : {1u, 0u}) {
        const optest::ThreadCountScope scope(threads);
        auto op = optest::makeOperator("RestoreLength", {{"mode", std::string("scale")}});
        restored[threads == 0] = optest::evaluatePairOn(*op, deformed, reference)->contentHash();
    }
    EXPECT_EQ(restored[0], restored[1]);
}

} // namespace
} // namespace velloran
