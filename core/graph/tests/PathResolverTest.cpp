#include "graph/PathResolver.h"

#include "GraphTestOperators.h"
#include "graph/Graph.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace velloran {
namespace {

TEST(ScopedPathResolver, ScopesNestAndRestore) {
    const PathResolver outer = [](const std::string& p) { return "/outer/" + p; };
    const PathResolver inner = [](const std::string& p) { return "/inner/" + p; };
    EXPECT_EQ(currentPathResolver(), nullptr);
    {
        const ScopedPathResolver first(&outer);
        EXPECT_EQ(currentPathResolver(), &outer);
        {
            const ScopedPathResolver second(&inner);
            EXPECT_EQ((*currentPathResolver())("a.png"), "/inner/a.png");
            const ScopedPathResolver keeps(nullptr);
            EXPECT_EQ(currentPathResolver(), &inner);
            // Another thread has a resolver of its own.
            const PathResolver* elsewhere = &outer;
            std::thread([&] { elsewhere = currentPathResolver(); }).join();
            EXPECT_EQ(elsewhere, nullptr);
        }
        EXPECT_EQ(currentPathResolver(), &outer);
    }
    EXPECT_EQ(currentPathResolver(), nullptr);
}

// Reads the thread's resolver while it runs.
class ResolverProbe : public graphtest::CountingOp {
public:
    std::string typeName() const override { return "ResolverProbe"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        seen = currentPathResolver();
        return {};
    }
    const PathResolver* seen = nullptr;
};

TEST(ScopedPathResolver, AnEvaluationInstallsTheContextsResolver) {
    const PathResolver resolver = [](const std::string& p) { return p; };
    Graph graph;
    const uint32_t probe = graph.addNode(std::make_unique<ResolverProbe>());
    EvalContext context;
    context.pathResolver = &resolver;
    graph.evaluate(probe, context);
    EXPECT_EQ(graphtest::op<ResolverProbe>(graph.nodeOperator(probe)).seen, &resolver);
    EXPECT_EQ(currentPathResolver(), nullptr);
}

} // namespace
} // namespace velloran
