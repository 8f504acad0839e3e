/*
 * Lets three threads evaluate one Scatter at changing densities while a fourth repeatedly builds
 * an operator that adopts its state and evaluates that. The full-density results must hash like
 * the strands of a separate operator evaluated alone before the threads start. Hashes are written
 * to one slot per thread and read after the joins.
 */
#include "graph/EvalContext.h"
#include "operatorFixtures.h"
#include "operators/scatter/ScatterOp.h"
#include "scatterFixtures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velloran {
namespace {

// Evaluations of one Scatter on several threads, while newer operators take its caches over,
// give the strands of a lone evaluation.
TEST(ConcurrentScatter, EvaluationsAndAdoptionShareTheCaches) {
    const auto scalp = optest::flatScalp(4, 3.0f);
    const std::vector<optest::Setting> settings{{"density", 200.0}, {"randomness", 0.5}};
    const uint64_t expected =
        optest::scatterOn(*optest::makeOperator("Scatter", settings), scalp)->contentHash();
    const auto shared = optest::makeOperator("Scatter", settings);
    std::vector<uint64_t> hashes(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int run = 0; run < 3; ++run) {
                EvalContext context;
                // The middle run asks for half the density and its strands are not compared. It
                // stands between two full-density runs on the same caches, so an entry reused for
                // the wrong density would show in the hash of run 2.
                context.density = run == 1 ? 0.5f : 1.0f;
                const auto strands = optest::scatterOn(*shared, scalp, nullptr, &context);
                if (run != 1)
                    hashes[t] = strands->contentHash();
            }
        });
    threads.emplace_back([&] {
        for (int run = 0; run < 3; ++run) {
            const auto next = optest::makeOperator("Scatter", settings);
            // The successor takes the state over while the other threads may still be evaluating,
            // then has to give the lone evaluation's strands from it.
            next->adoptState(*shared);
            hashes[3] = optest::scatterOn(*next, scalp)->contentHash();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    for (const uint64_t hash : hashes)
        EXPECT_EQ(hash, expected);
}

} // namespace
} // namespace velloran
