/*
 * Supplies a probe operator that leaves two traces of each run: the strands move up by 1 in y, and
 * the pass value goes into a shared list. A test registers the probe, runs a definition containing
 * it, then takes the list, which also empties it for the next check.
 */
#include "compoundFixtures.h"

#include "graph/FieldValue.h"
#include "graph/OperatorRegistry.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

#include <mutex>

namespace velloran::optest {

namespace {

// Guards probedPasses, which outlives the individual operators because each one created writes to
// the same list.
std::mutex probeMutex;
std::vector<float> probedPasses;

class PassProbeOp final : public Operator {
public:
    std::string typeName() const override { return "PassProbe"; }
    std::vector<Port> inputs() const override {
        return {Port{"strands", PortType::Strands}, Port{"pass", PortType::Field, true}};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        const auto strands = requireStrands(inputs, 0, "PassProbe");
        const auto pass = inputs.size() > 1 ? sharedInput<FieldValue>(inputs[1]) : nullptr;
        {
            std::lock_guard lock(probeMutex);
            // The field is sampled at one default root, so the record tells passes apart only by a
            // field that is uniform over the scalp.
            probedPasses.push_back(pass ? pass->atRoot({}) : -1.0f);
        }
        // The input is shared and const, so the move is made on a copy, whose caches are dropped
        // before its points change.
        auto out = std::make_shared<StrandSet>(*strands);
        out->invalidateCaches();
        for (Vec3f& p : out->points.mutate(out->arrayMutex))
            p.y += 1.0f;
        return strandsValue(std::move(out));
    }
};

} // namespace

void registerPassProbe() {
    static std::once_flag once;
    std::call_once(once, [] {
        OperatorRegistry::instance().add("PassProbe", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<PassProbeOp>(); });
    });
}

std::vector<float> takeProbedPasses() {
    std::lock_guard lock(probeMutex);
    // Reading and clearing happen under one lock, so no value recorded in between is lost.
    return std::exchange(probedPasses, {});
}

// Both arguments are spliced in unescaped: inputsJson must be valid JSON, and inputName must need
// no escaping inside quotes.
std::string probeDefinition(const std::string& inputsJson, const std::string& inputName) {
    return R"({"inputs": )" + inputsJson + R"(, "graph": {"nodes": [
        {"name": "in", "type": "Input", "params": {"name": ")" +
           inputName + R"("}},
        {"name": "it", "type": "Input", "params": {"name": "iteration", "type": "Field"}},
        {"name": "probe", "type": "PassProbe"}],
      "connections": [{"from": "in", "to": "probe", "input": "strands"},
                      {"from": "it", "to": "probe", "input": "pass"}],
      "output": "probe"}})";
}

} // namespace velloran::optest
