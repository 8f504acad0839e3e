/*
 * Builds node types with fixed ports and parameters and adds them to the process-wide operator
 * registry. A Shape holds what a type declares, and StandInOp answers the Operator queries from it
 * and evaluates to its first input. Types whose answers depend on parameters or on the input index
 * get a subclass; the plain ones are just entries in plainShapes. Every type goes through add,
 * which reads its name from a sample instance and its category from infoOf. Registration runs
 * once, after the graphtest types are in place.
 */
#include "StandInOperators.h"

#include "GraphTestOperators.h"
#include "graph/GraphError.h"
#include "graph/NodeDefinition.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamValueJson.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velloran::standin {

namespace {

using nlohmann::json;

// With the defaults this is a strands input that is not optional. Whether a port is optional is
// separate from what an operator's inputRequired answers for it.
Port input(std::string name, PortType type = PortType::Strands, bool optional = false) {
    return Port{std::move(name), type, optional, ValueKind::any};
}

const Port kStrandsOut{"out", PortType::Strands, false, ValueKind::any};

// What a stand-in declares.
struct Shape {
    std::string type;
    std::vector<Port> inputs;
    std::vector<ParamSpec> specs;
    Port output = kStrandsOut;
    std::string role;
};

Shape shape(std::string type, std::vector<Port> ins, std::vector<ParamSpec> specs,
            Port out = kStrandsOut, std::string role = {}) {
    return Shape{std::move(type), std::move(ins), std::move(specs), std::move(out),
                 std::move(role)};
}

// A node type of fixed ports and params that passes its first input on.
class StandInOp : public Operator {
public:
    // Instances from one factory share this shape. It is const, so no node can change the ports or
    // specs of another.
    explicit StandInOp(std::shared_ptr<const Shape> shape) : shape_(std::move(shape)) {}
    // For subclasses: each instance builds its own shape, with the strands output and an empty
    // role.
    StandInOp(std::string type, std::vector<Port> ins, std::vector<ParamSpec> specs)
        : shape_(std::make_shared<const Shape>(
              shape(std::move(type), std::move(ins), std::move(specs)))) {}

    std::string typeName() const override { return shape_->type; }
    std::vector<Port> inputs() const override { return shape_->inputs; }
    Port output() const override { return shape_->output; }
    std::vector<ParamSpec> paramSpecs() const override { return shape_->specs; }
    std::string role() const override { return shape_->role; }
    // The value passes through unchanged whatever its type. A type without inputs, such as Scalp
    // or Expression, yields a default-constructed PortValue.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs.empty() ? PortValue{} : inputs.front();
    }

private:
    std::shared_ptr<const Shape> shape_;
};

// Inputs 0 and 1 carry channels on.
class InterpolateOp : public StandInOp {
public:
    InterpolateOp()
        : StandInOp("Interpolate",
                    {input("strands"), input("guides", PortType::Guides),
                     input("scalp", PortType::Mesh, true)},
                    {ParamSpec("radius", 1.0).softRange(0.0, 10.0)}) {}
    bool inputRequired(std::size_t i) const override { return i <= 1; }
};

class MergeOp : public StandInOp {
public:
    MergeOp()
        : StandInOp("Merge", {input("strands"), input("more", PortType::Strands, true)}, {}) {}
    // True for "more" as well, although that port is declared optional.
    bool inputRequired(std::size_t) const override { return true; }
};

// Only the input "index" selects is active and carries channels.
class SwitchOp : public StandInOp {
public:
    SwitchOp()
        : StandInOp("Switch",
                    {input("a", PortType::Strands, true), input("b", PortType::Strands, true)},
                    {ParamSpec("index", 0LL).range(0.0, 1.0)}) {}
    // With "index" at 1, input 0 is inactive and input 1 active. An unset index reads as 0 and
    // selects "a"; a value such as 5 would match neither input.
    bool inputActive(std::size_t i) const override {
        return static_cast<long long>(i) == params().getInt("index", 0);
    }
    bool inputRequired(std::size_t i) const override { return inputActive(i); }
};

class ToStrandsOp : public StandInOp {
public:
    ToStrandsOp()
        : StandInOp("ToStrands", {input("guides", PortType::Guides)},
                    {ParamSpec("channels", true, "Carry the guides' channels on")}) {}
    // The fallback of true repeats the spec's default, so a node that never set "channels" answers
    // like one that set it to true. Keep the two in step.
    bool inputRequired(std::size_t i) const override {
        return i == 0 && params().getBool("channels", true);
    }
};

// Always writes "melanin".
class HairColorOp : public StandInOp {
public:
    HairColorOp()
        : StandInOp("HairColor", {input("strands")},
                    {ParamSpec("melanin", 0.3, "Dark pigment (mappable)").range(0.0, 1.0)}) {}
    std::vector<ChannelUse> channelsWritten() const override {
        return {ChannelUse{"melanin", {}, false}};
    }
};

// Its channel write extends unless "combine" is "replace".
class FlyawayOp : public StandInOp {
public:
    FlyawayOp()
        : StandInOp("Flyaway", {input("strands")},
                    {ParamSpec("seed", 0LL),
                     ParamSpec("channel", std::string("flyaway")).writesChannel(), [] {
                         // The choices are assigned to a finished ParamSpec rather than chained,
                         // so a lambda called on the spot builds the spec inside the initializer
                         // list.
                         ParamSpec combine("combine", std::string("add"));
                         combine.choices = {"add", "replace"};
                         return combine;
                     }()}) {}
    std::vector<ChannelUse> channelsWritten() const override {
        // Operator's own answer supplies the uses and just their extends flag is adjusted. An
        // unset "combine" reads as "add" and therefore extends, as does any other value except
        // "replace".
        std::vector<ChannelUse> uses = Operator::channelsWritten();
        for (ChannelUse& use : uses)
            use.extends = params().getString("combine", "add") != "replace";
        return uses;
    }
};

// The default is an empty JSON object, the same text the readers below fall back to when the
// parameter is unset.
ParamSpec definitionSpec() {
    return ParamSpec("definition", std::string("{}"), "The node's definition").noPort();
}

// Its inputs are its definition's.
class CompoundOp : public StandInOp {
public:
    CompoundOp() : StandInOp("Compound", {}, {definitionSpec()}) {}
    // The definition is read again on every call, so the ports follow the parameter's current
    // value.
    std::vector<Port> inputs() const override {
        try {
            return readDefinitionInputs(params().getString("definition", "{}"));
        } catch (const GraphError&) {
            // A GraphError while reading the definition leaves the node without inputs, so listing
            // its ports does not fail. Other exception types still propagate.
            return {};
        }
    }
};

// Its inputs are its definition's; the definition's "params" ({"name", "default"} each) add
// specifications and its "writes" lists the channels it writes.
class ScriptOp : public CompoundOp {
public:
    // The inherited constructor builds a shape named "Compound". Without this override add would
    // register the class under that name a second time.
    std::string typeName() const override { return "Script"; }
    std::vector<ParamSpec> extraParamSpecs() const override {
        std::vector<ParamSpec> specs;
        // An entry {"name": "gain", "default": 0.5} adds a spec "gain" with its default read from
        // 0.5. Both keys are needed, as at() throws for a missing one; a definition without
        // "params" adds nothing. value() returns a copy, so the loop does not depend on the
        // temporary that definition() returns.
        for (const json& param : definition().value("params", json::array()))
            specs.emplace_back(param.at("name").get<std::string>(),
                               readParamValue(param.at("default"), nullptr, "default"));
        return specs;
    }
    std::vector<ChannelUse> channelsWritten() const override {
        std::vector<ChannelUse> uses;
        // Entries must be strings, since get throws for other types. Without "writes" the list is
        // empty.
        for (const json& channel : definition().value("writes", json::array()))
            uses.push_back(ChannelUse{channel.get<std::string>(), {}, false});
        return uses;
    }

private:
    // Always returns an object, because value() in the callers throws on anything else. The final
    // false turns parse exceptions off: malformed text gives a discarded value, which is no object
    // and becomes {}, as a valid array or number does.
    json definition() const {
        json parsed = json::parse(params().getString("definition", "{}"), nullptr, false);
        return parsed.is_object() ? parsed : json::object();
    }
};

// The evaluator's test Scatter and Resample with the ports the default graph connects.
class ScatterOp : public graphtest::ScatterOp {
public:
    std::vector<Port> inputs() const override { return {input("scalp", PortType::Mesh, true)}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("density", 100.0).softRange(0.0, 1000.0), ParamSpec("seed", 0LL)};
    }
};

class ResampleOp : public graphtest::ResampleOp {
public:
    // Takes PortType::Curves, although the port is called "strands" and input() would default to
    // Strands.
    std::vector<Port> inputs() const override { return {input("strands", PortType::Curves, true)}; }
};

// A type belongs here when its ports and specs never change and StandInOp's answers suffice;
// otherwise it needs a subclass and its own add call.
std::vector<Shape> plainShapes() {
    // Built ahead of the list because it chains several settings. It is shown when "useMask" is
    // true, so the name must match the parameter declared beside it in Noise.
    ParamSpec mask = ParamSpec("mask", std::string("noiseMask"))
                         .readsChannel(true)
                         .showWhen("useMask", {"true"});
    std::vector<Shape> shapes;
    shapes.push_back(shape("Scalp", {}, {}, Port{"scalp", PortType::Mesh, false, ValueKind::any}));
    shapes.push_back(shape("Length", {input("strands")},
                           {ParamSpec("fraction", 1.0).range(0.0, 1.0), ParamSpec("trimMin", 0.0),
                            ParamSpec("trimMax", 0.0)}));
    shapes.push_back(
        shape("Noise", {input("strands")},
              {ParamSpec("amount", 0.1, "How far points move (mappable)").softRange(0.0, 1.0),
               ParamSpec("seed", 0LL), ParamSpec("useMask", false), std::move(mask)}));
    shapes.push_back(
        shape("Width", {input("strands")}, {ParamSpec("root", 0.01), ParamSpec("tip", 0.002)}));
    shapes.push_back(shape("Output", {input("strands")}, {}));
    shapes.push_back(shape("Input", {}, {ParamSpec("name", std::string("strands")).noPort()}));
    shapes.push_back(shape("Expression", {}, {ParamSpec("expression", std::string())},
                           Port{"value", PortType::Value, false, ValueKind::number}));
    // The role is the last argument of shape, so the default output has to be written out to reach
    // it.
    shapes.push_back(
        shape("Clump", {input("strands"), input("centers", PortType::Strands, true)},
              {ParamSpec("amount", 1.0, "How far strands pull in (mappable)").range(0.0, 1.0),
               ParamSpec("width", std::string()).writesChannel()},
              kStrandsOut, "shape"));
    shapes.push_back(shape("Instance", {input("strands")}, {ParamSpec("seed", 0LL)}));
    shapes.push_back(shape("Scales", {input("strands")}, {ParamSpec("seed", 0LL)}));
    return shapes;
}

OperatorInfo infoOf(const std::string& type) {
    const std::pair<const char*, const char*> categories[] = {
        {"Scalp", "source"},      {"Scatter", "source"},   {"Interpolate", "grow"},
        {"Length", "shape"},      {"Noise", "shape"},      {"HairColor", "color"},
        {"Width", "shape"},       {"Resample", "utility"}, {"Output", "utility"},
        {"Compound", "utility"},  {"Script", "utility"},   {"Input", "utility"},
        {"Expression", "field"},  {"Merge", "utility"},    {"Switch", "utility"},
        {"ToStrands", "convert"}, {"Flyaway", "games"},    {"Instance", "look"},
        {"Scales", "look"}};
    for (const auto& [name, category] : categories)
        if (type == name)
            return OperatorInfo{category, "A stand-in of the graph-file tests.", "", "", false};
    // Clump's category comes from its role.
    return OperatorInfo{"", "A stand-in of the graph-file tests.", "", "", false};
}

// Builds one throwaway instance to ask for its name, so the registry key always agrees with
// typeName(). The factory keeps its own copy of make because it is called after this function has
// returned; its explicit return type converts the derived unique_ptr to one of Operator.
template <class Make>
void add(OperatorRegistry& registry, Make make) {
    const std::string type = make()->typeName();
    registry.add(type, infoOf(type), [make]() -> std::unique_ptr<Operator> { return make(); });
}

} // namespace

void registerStandInOperators() {
    static std::once_flag once;
    // Concurrent callers wait until the first one has finished, and later calls do nothing. If the
    // lambda throws, the flag stays unset and the next call runs it again from the start.
    std::call_once(once, [] {
        graphtest::registerTestTypes();
        OperatorRegistry& registry = OperatorRegistry::instance();
        add(registry, [] { return std::make_unique<InterpolateOp>(); });
        add(registry, [] { return std::make_unique<MergeOp>(); });
        add(registry, [] { return std::make_unique<SwitchOp>(); });
        add(registry, [] { return std::make_unique<ToStrandsOp>(); });
        add(registry, [] { return std::make_unique<HairColorOp>(); });
        add(registry, [] { return std::make_unique<FlyawayOp>(); });
        add(registry, [] { return std::make_unique<CompoundOp>(); });
        add(registry, [] { return std::make_unique<ScriptOp>(); });
        add(registry, [] { return std::make_unique<ScatterOp>(); });
        add(registry, [] { return std::make_unique<ResampleOp>(); });
        for (Shape& shape : plainShapes()) {
            // The factory captures a pointer, so creating a node copies no port or spec vectors.
            // Moving out of the element is fine because the list is a temporary that lasts just
            // for this loop.
            auto shared = std::make_shared<const Shape>(std::move(shape));
            add(registry, [shared] { return std::make_unique<StandInOp>(shared); });
        }
    });
}

} // namespace velloran::standin
