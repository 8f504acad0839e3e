/*
 * Puts one Compound under concurrent evaluation, queries and state adoption, and compares the
 * strand hashes with that of a separate operator evaluated alone beforehand. Three threads
 * evaluate the shared operator, a fourth calls its query methods, and a fifth builds successors
 * that adopt its state and evaluate them. Results travel through a vector of hashes that is read
 * only after the threads have been joined.
 */
#include "compoundFixtures.h"
#include "graph/EvalContext.h"
#include "operatorFixtures.h"
#include "operators/CompoundOp.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velloran {
namespace {

// One Compound evaluated on several threads while others ask for its hashes, specs and ports
// and newer compounds take its inner cache over: every evaluation gives the lone one's points.
TEST(ConcurrentCompound, EvaluationsQueriesAndAdoptionSerialise) {
    optest::registerPassProbe();
    const std::string text = optest::probeDefinition();
    const std::vector<optest::Setting> settings{{"definition", text}, {"repeat", 3LL}};
    const auto source = strandsValue(optest::wavyStrands(64, 6));
    const auto lone = optest::makeOperator("Compound", settings);
    EvalContext loneContext;
    const uint64_t expected =
        sharedInput<StrandSet>(lone->evaluate(loneContext, {source}))->contentHash();

    const auto shared = optest::makeOperator("Compound", settings);
    // Slots 0 to 2 belong to the evaluating threads and slot 3 to the adopting one. No two threads
    // write the same element and the vector is not resized, so it needs no lock.
    std::vector<uint64_t> hashes(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // Even runs pass the shared source, odd ones a newly built set with the same content.
            // A run overwrites the slot of the one before, so the hash compared at the end is that
            // of run 3, on a new set.
            for (int run = 0; run < 4; ++run) {
                EvalContext context;
                const PortValue input =
                    run % 2 == 0 ? source : strandsValue(optest::wavyStrands(64, 6));
                hashes[t] =
                    sharedInput<StrandSet>(shared->evaluate(context, {input}))->contentHash();
            }
        });
    threads.emplace_back([&] {
        // The results are dropped: these calls are here to overlap with the evaluations, not to be
        // checked.
        for (int run = 0; run < 20; ++run) {
            EvalContext context;
            shared->stateHash();
            shared->contextHash(context);
            shared->extraParamSpecs();
            shared->inputs();
            shared->output();
        }
    });
    threads.emplace_back([&] {
        for (int run = 0; run < 3; ++run) {
            const auto next = optest::makeOperator("Compound", settings);
            // Adoption reads the shared operator while other threads may be evaluating it, and
            // what it takes over must still lead to the expected points.
            next->adoptState(*shared);
            EvalContext context;
            hashes[3] = sharedInput<StrandSet>(next->evaluate(context, {source}))->contentHash();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    for (const uint64_t hash : hashes)
        EXPECT_EQ(hash, expected);
}

} // namespace
} // namespace velloran
