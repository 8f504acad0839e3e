/*
 * Tests references evaluated from several threads at once: a cycle entered from both ends, and one
 * file asked for by four threads. The first test uses a hook in the locking code to make its
 * threads meet while each holds one entry, which forces the interleaving that could deadlock. The
 * second counts probe evaluations and compares array addresses to show that the work was done once
 * and shared.
 */
#include "operators/reference/ReferenceLock.h"

#include "graph/OperatorRegistry.h"
#include "operators/tests/operatorFixtures.h"
#include "referenceFixtures.h"
#include "strands/StrandSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace velloran {
namespace {

using optest::evaluateReference;
using optest::GroomFolder;
using optest::makeOperator;
using optest::thrownMessage;
using testing::HasSubstr;

// Holds every thread after its first entry lock until `threads` threads hold one, so that
// each holds one entry before asking for the next. The wait is bounded: a broken guard fails
// the test instead of hanging it.
class FirstLockBarrier {
public:
    explicit FirstLockBarrier(std::size_t threads) : threads_(threads) {
        // The hook captures this, so the barrier has to outlive the threads that take locks; the
        // test joins them inside the barrier's scope.
        detail::setReferenceLockedHook([this] { arrive(); });
    }
    ~FirstLockBarrier() { detail::setReferenceLockedHook({}); }

private:
    void arrive() {
        std::unique_lock lock(mutex_);
        // The insert fails for a thread already in the set, so only a thread's first lock waits
        // and later ones pass straight through.
        if (!arrived_.insert(std::this_thread::get_id()).second)
            return;
        all_.notify_all();
        // Waiting releases mutex_, which lets the next thread in. With threads_ = 2 the first
        // sleeps at size 1; the second makes it 2, wakes the first and does not sleep itself.
        all_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_.size() >= threads_; });
    }

    std::size_t threads_;
    std::mutex mutex_;
    std::condition_variable all_;
    std::set<std::thread::id> arrived_;
};

TEST(ConcurrentReferenceLock, ACycleEnteredAtTwoFilesEndsInErrorsOnBoth) {
    GroomFolder folder;
    const std::string a = folder.writeReference("a.groom", "b.groom");
    const std::string b = folder.writeReference("b.groom", "a.groom");
    // Both entries loaded first, so that both threads share them.
    for (const std::string& path : {a, b})
        makeOperator("Reference", {{"path", path}})->contextHash(EvalContext{});

    // Each thread writes its own element, and both are read only after the joins.
    std::string messages[2];
    {
        const FirstLockBarrier barrier(2);
        std::thread first(
            [&] { messages[0] = thrownMessage([&] { evaluateReference(a, "world"); }); });
        std::thread second(
            [&] { messages[1] = thrownMessage([&] { evaluateReference(b, "world"); }); });
        first.join();
        second.join();
    }
    EXPECT_THAT(messages[0], HasSubstr("references itself"));
    EXPECT_THAT(messages[1], HasSubstr("references itself"));
}

TEST(ConcurrentReferenceLock, ThreadsAskingOneFileShareOneEvaluation) {
    GroomFolder folder;
    const std::string path = folder.writeProbe("look.groom");
    makeOperator("Reference", {{"path", path}})->contextHash(EvalContext{});
    // Compared as a difference, so evaluations by earlier tests do not matter.
    const int before = optest::probeEvaluations();
    std::vector<std::shared_ptr<const StrandSet>> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            results[i] = sharedInput<StrandSet>(evaluateReference(path, "world").at(0));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(optest::probeEvaluations(), before + 1);
    for (const auto& result : results) {
        ASSERT_NE(result, nullptr);
        // Equal addresses prove one shared array, where equal values could also come from four
        // separate evaluations.
        EXPECT_EQ(result->points.get().data(), results[0]->points.get().data());
    }
}

} // namespace
} // namespace velloran
