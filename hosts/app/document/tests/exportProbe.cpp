/*
 * Provides a graph node whose result a test can steer through its parameters: strands passed on,
 * moved over time, put in groups, left out or replaced by an error. Registration puts a factory
 * for it in the operator registry, and from then on a graph can name the type.
 */
#include "exportProbe.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/PortValue.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <memory>
#include <mutex>

namespace velloran::app::documenttest {
namespace {

class ExportProbeOp : public Operator {
public:
    std::string typeName() const override { return "ExportProbe"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("drift", 0.0, "Movement along x per second"),
                ParamSpec("groups", false, "Groom groups 1 and 2 in turn"),
                ParamSpec("outcome", std::string("strands"), "strands, none or fail")};
    }
    // The time enters the key only while the drift is not zero. A still probe gives 0 at every
    // time, while a moving one gets a key that follows the time its points depend on.
    uint64_t contextHash(const EvalContext& context) const override {
        return drift() != 0.0f ? hashCombine(0, context.time) : 0;
    }
    // The outcome is tested before the input is read, so "fail" throws even when no strands
    // arrive.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override {
        const std::string outcome = params().getString("outcome", "strands");
        if (outcome == "none")
            return {};
        if (outcome == "fail")
            throw GraphError(exportProbeFailure);
        const auto source = sharedInput<StrandSet>(inputs.at(0));
        if (!source)
            return {};
        // The source is shared, so the shift and the groups go into a copy. With drift 2 at time
        // 0.5 its points move by 1 along x.
        auto strands = std::make_shared<StrandSet>(*source);
        const float shift = drift() * static_cast<float>(context.time);
        for (Vec3f& point : strands->mutablePoints())
            point.x += shift;
        if (params().getBool("groups", false)) {
            std::vector<float>& groups = strands->addStrandChannel("groupId", 0.0f);
            // Strands 0, 1, 2, 3 get the groups 1, 2, 1, 2.
            for (std::size_t s = 0; s < groups.size(); ++s)
                groups[s] = static_cast<float>(1 + s % 2);
        }
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }

private:
    float drift() const { return static_cast<float>(params().getNumber("drift", 0.0)); }
};

} // namespace

void registerExportProbe() {
    // The export groom registers the probe each time one is built; the flag lets the registry see
    // a single add.
    static std::once_flag once;
    std::call_once(once, [] {
        OperatorRegistry::instance().add("ExportProbe", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<ExportProbeOp>(); });
    });
}

} // namespace velloran::app::documenttest
