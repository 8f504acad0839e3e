/*
 * Defines an operator for tests that throws GraphError while its ports are being asked for, so a
 * graph holding it can be refused on demand. The decision compares the node's parameters with a
 * limit shared by the whole process, which ScopedRefusalLimit changes and later restores. The same
 * graph can therefore be accepted at one moment and refused at the next.
 */
#include "refusalProbe.h"

#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/ParamValue.h"
#include "graph/PortValue.h"
#include "strands/Ramp.h"

#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace velloran::app::documenttest {
namespace {

// Read on each call of inputs(), so a change also affects probes that already exist. It has no
// lock: change it only while no other thread builds a graph.
double refusalLimit = 1.0;

class RefusalProbeOp : public Operator {
public:
    std::string typeName() const override { return "RefusalProbe"; }
    // Every graph build asks for the ports once the params are read: the refusal lands there.
    std::vector<Port> inputs() const override {
        // The map check comes before the numeric one, so a "level" mapped to the refused source
        // gets its own message. A map with another source falls through to the limits.
        if (params().has("level"))
            if (const auto* map = std::get_if<MapRef>(&params().value("level"));
                map && map->source == refusedMap)
                throw GraphError(mapRefusalMessage);
        // The comparison is strict: with the limit at 1, a value of 1.0 passes and 1.5 is refused.
        // Either parameter is enough.
        if (params().getNumber("level", 0.0) > refusalLimit ||
            params().getNumber("reach", 0.0) > refusalLimit)
            throw GraphError(refusalMessage);
        return {};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
    int latestVersion() const override { return 3; }
    std::vector<ParamSpec> paramSpecs() const override {
        ParamSpec reach("reach", 0.0, "How far it is from refusing, a size");
        // The unit marks "reach" as a size, unlike "level", so the two can end up on different
        // sides of the limit when the groom is scaled.
        reach.unit = "length";
        return {ParamSpec("level", 0.0, "How far it is from refusing (mappable)"),
                ParamSpec("steps", 2LL, "Steps (mappable)"),
                ParamSpec("count", 3LL, "Count"),
                ParamSpec("flag", false, "Flag"),
                ParamSpec("label", std::string("probe"), "Label"),
                ParamSpec("offset", Vec3f{0.0f, 1.0f, 0.0f}, "Offset"),
                ParamSpec("curve", Ramp(1.0f), "Curve"),
                std::move(reach)};
    }
};

} // namespace

void registerRefusalProbe() {
    static std::once_flag once;
    std::call_once(once, [] {
        OperatorRegistry::instance().add("RefusalProbe", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<RefusalProbeOp>(); });
    });
}

// The old limit is saved before the new one is set, so nested objects restore correctly as they
// are destroyed in reverse order.
ScopedRefusalLimit::ScopedRefusalLimit(double limit) : previous_(refusalLimit) {
    refusalLimit = limit;
}

ScopedRefusalLimit::~ScopedRefusalLimit() { refusalLimit = previous_; }

} // namespace velloran::app::documenttest
