/*
 * Registers a node type whose parameters pair different value types with different units, and
 * builds graph JSON around such a node. Registration goes through a googletest environment, whose
 * SetUp runs before the first test. The JSON builders keep no state and stack on one another:
 * nestedProbe calls compoundAround once per level, and that wraps its node with graphOf.
 */
#include "UnitProbeOperators.h"

#include "TestOperator.h"
#include "graph/OperatorRegistry.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::unitprobe {

namespace {

using Json = nlohmann::ordered_json;

ParamSpec withUnit(ParamSpec spec, const char* unit) {
    spec.unit = unit;
    return spec;
}

std::vector<ParamSpec> probeSpecs() {
    ParamSpec mode("mode", std::string("fixed"));
    mode.choices = {"fixed", "relative"};
    return {withUnit(ParamSpec("length", 1.5), "length"),
            withUnit(ParamSpec("width", 0.1), "width"),
            withUnit(ParamSpec("density", 100.0), "density"),
            withUnit(ParamSpec("frequency", 2.0), "perLength"),
            withUnit(ParamSpec("count", 3LL), "length"),
            withUnit(ParamSpec("offset", Vec3f{1.0f, 0.0f, 2.0f}), "length"),
            withUnit(ParamSpec("still", Vec3f{0.0f, 0.0f, 0.0f}), "length"),
            withUnit(ParamSpec("zeroLength", 0.0), "length"),
            ParamSpec("plain", 5.0),
            withUnit(ParamSpec("caseUnit", 1.0), "Length"),
            withUnit(ParamSpec("enabled", true), "length"),
            mode,
            withUnit(ParamSpec("reach", 4.0).unitWhen("mode", {"relative"}), "length")};
}

class UnitProbeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The registry gets a factory, so every call builds a new operator with its own parameter
        // list.
        OperatorRegistry::instance().add("UnitProbe", OperatorInfo{"shape", "", "", "", false}, [] {
            return std::make_unique<testkit::TestOperator>(
                "UnitProbe", std::vector<Port>{Port{"strands", PortType::Strands, false, {}}},
                std::vector<Port>{}, probeSpecs());
        });
    }
};

// Initialising this constant is what hands the environment to googletest, which then owns and
// deletes it, so it must not be deleted here.
const ::testing::Environment* const unitProbeEnvironment =
    ::testing::AddGlobalTestEnvironment(new UnitProbeEnvironment);

} // namespace

Json probeWith(const Json& params) {
    return Json{{"name", "probe"}, {"type", "UnitProbe"}, {"params", params}};
}

Json graphOf(const Json& nodes) { return Json{{"nodes", nodes}}; }

Json compoundAround(const std::string& name, const Json& inner, const std::string& exposed) {
    return Json{{"name", name},
                {"type", "Compound"},
                {"params",
                 {{"definition",
                   {{"graph", graphOf(Json::array({inner}))}, {"expose", {{"p", exposed}}}}}}}};
}

Json nestedProbe(const Json& probe, int compounds, const std::string& param) {
    Json node = probe;
    std::string exposed = probe.at("name").get<std::string>() + "." + param;
    // For a probe named "probe", param "length" and two compounds, c1 exposes "probe.length" as p
    // and c2 exposes "c1.p". Each level must take the path before it is moved on to the new node.
    for (int level = 1; level <= compounds; ++level) {
        const std::string name = "c" + std::to_string(level);
        node = compoundAround(name, node, exposed);
        exposed = name + ".p";
    }
    return node;
}

} // namespace velloran::unitprobe
