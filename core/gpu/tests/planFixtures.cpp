/*
 * Builds the small strand sets, nodes, plans and mapped values that the planning tests share.
 * Strand sets all come from gputest::upright, and plans are put together from nodeOf through
 * planOf, which chainOf calls once its nodes are linked. Nothing here checks that counts agree
 * with a strand set, so tests can also make mismatched data on purpose.
 */
#include "planFixtures.h"

#include "gpuFixtures.h"
#include "strands/StrandSet.h"

#include <stdexcept>

namespace velloran::gpu::test {

std::shared_ptr<const StrandSet> strandsOf(const std::vector<uint64_t>& pointCounts) {
    return gputest::upright(pointCounts);
}

std::shared_ptr<const StrandSet> uniformStrands(uint64_t count, uint64_t points) {
    return gputest::upright(std::vector<uint64_t>(count, points));
}

std::shared_ptr<const StrandSet> withHidden(const std::vector<uint64_t>& pointCounts,
                                            const std::vector<uint64_t>& hidden) {
    std::shared_ptr<StrandSet> set = gputest::upright(pointCounts);
    std::vector<float>& preview = set->addStrandChannel("_preview", 0.0f);
    // Hidden entries index the strands from 0 and must stay below the strand count, as the write
    // is unchecked.
    for (const uint64_t s : hidden)
        preview[s] = 2.0f;
    return set;
}

LookNode nodeOf(LookKind kind, int64_t input, uint32_t graphNode) {
    LookNode node;
    node.kind = kindNumber(kind);
    node.input = input;
    node.node = graphNode;
    return node;
}

LookPlan planOf(std::vector<LookNode> nodes) {
    LookPlan plan;
    plan.nodes = std::move(nodes);
    // Sized after the move, from the plan's own list, because the parameter has been moved from by
    // then.
    plan.inputs.resize(plan.nodes.size());
    return plan;
}

LookPlan chainOf(std::initializer_list<LookKind> kinds) {
    std::vector<LookNode> nodes;
    for (const LookKind kind : kinds) {
        // Three kinds give inputs -1, 0, 1 and graph ids 1, 2, 3.
        const auto i = static_cast<int64_t>(nodes.size());
        nodes.push_back(nodeOf(kind, i - 1, static_cast<uint32_t>(i + 1)));
    }
    return planOf(std::move(nodes));
}

MappedValues constantFields(std::size_t nodes, uint64_t stamp) {
    MappedValues mapped;
    mapped.fields.resize(nodes);
    mapped.stamp = stamp;
    return mapped;
}

MappedParam mappedValues(uint32_t mode, std::vector<float> values) {
    MappedParam param;
    param.mode = mode;
    param.values = std::make_shared<const std::vector<float>>(std::move(values));
    return param;
}

// Exceptions other than std::runtime_error pass through to the test.
std::string thrownBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing thrown";
}

} // namespace velloran::gpu::test
