/*
 * Checks that an operator adopting InterpolateOp's state during another thread's stores gets whole
 * records, not halves of two. One thread stores 2000 memos and bindings whose numbers are tied to
 * each other, while the main thread builds 500 successors, adopts the state and checks those ties
 * on copies.
 */
#include "operators/interpolate/InterpolateOp.h"

#include "graph/paramSpecs.h"
#include "operators/interpolate/Binding.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velloran {
namespace {

// Gives evaluate an empty body so that the operator can be constructed; the test calls the
// storing, adopting and copying methods directly.
class StateOnly final : public InterpolateOp {
public:
    StateOnly() { applyParamSpecs(*this); }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
};

// The evaluation thread keeps storing bindings while the interface thread builds nodes that
// adopt the state: every adopted memo and list is one some evaluation stored whole.
TEST(ConcurrentInterpolateState, AdoptionWhileEvaluatingSeesWholeRecords) {
    StateOnly evaluating;
    std::thread evaluation([&] {
        // The keys of one record follow from i: for i = 7 the binding and memo have key 7, the
        // scalp key is 14 and the list entry's key is 70. A mix of two stores breaks one of these
        // ratios.
        for (uint64_t i = 1; i <= 2000; ++i) {
            auto binding = std::make_shared<Binding>();
            binding->key = i;
            InterpolateOp::Memo memo;
            memo.binding = binding;
            memo.bindingKey = i;
            memo.scalpKey = 2 * i;
            evaluating.storeBindingCache(memo);
            evaluating.keepBinding(10 * i, binding);
        }
    });
    for (int n = 0; n < 500; ++n) {
        StateOnly successor;
        successor.adoptState(evaluating);
        const InterpolateOp::Memo memo = successor.memoCopy();
        // Empty when the adoption came before the first store, which is a valid outcome.
        if (memo.binding) {
            EXPECT_EQ(memo.binding->key, memo.bindingKey);
            EXPECT_EQ(memo.scalpKey, 2 * memo.bindingKey);
        }
        const std::vector<BindingEntry> list = successor.recentBindingsCopy();
        EXPECT_LE(list.size(), InterpolateOp::keptBindings);
        for (const BindingEntry& entry : list)
            EXPECT_EQ(entry.key, 10 * entry.binding->key);
        // Bindings are stored in counting order, so two neighbours in the list differ by one. The
        // list is shorter until the second store.
        if (list.size() == 2) {
            EXPECT_EQ(list[0].binding->key, list[1].binding->key + 1) << "newest first";
        }
    }
    // Destroying a thread that is still joinable ends the program, and the thread uses the
    // operator declared above it, so the join has to come before the end of the scope.
    evaluation.join();
}

} // namespace
} // namespace velloran
