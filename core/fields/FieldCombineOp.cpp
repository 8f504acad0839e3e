/*
 * Joins two fields, or a field and a number, under a chosen mode. evaluate only gathers: it
 * settles the mode, the mix fraction and both sources, then hands them to a CombineFieldValue. The
 * mode table and the choices in paramSpecs list the same six names and have to be changed
 * together.
 */
#include "fields/FieldCombineOp.h"

#include "fields/CombineFieldValue.h"
#include "fields/requireFieldInput.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"

#include <array>
#include <utility>

namespace velloran {

namespace {

CombineMode combineModeOf(const std::string& text) {
    // Names match exactly, case included. A mode offered in paramSpecs without a row here would
    // throw on evaluation, and an added row needs the array size raised from 6.
    static constexpr std::array<std::pair<const char*, CombineMode>, 6> modes = {{
        {"multiply", CombineMode::multiply},
        {"add", CombineMode::add},
        {"subtract", CombineMode::subtract},
        {"min", CombineMode::min},
        {"max", CombineMode::max},
        {"mix", CombineMode::mix},
    }};
    for (const auto& [name, mode] : modes)
        if (text == name)
            return mode;
    throw GraphError("FieldCombine: unknown mode '" + text + "'");
}

} // namespace

std::string FieldCombineOp::typeName() const { return "FieldCombine"; }

// The flag on b marks it optional, in line with evaluate, which accepts a missing b but not a
// missing a.
std::vector<Port> FieldCombineOp::inputs() const {
    return {Port{"a", PortType::Field}, Port{"b", PortType::Field, true}};
}

Port FieldCombineOp::output() const { return Port{"field", PortType::Field}; }

PortValue FieldCombineOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    // The mode is settled first, so an unknown mode is reported ahead of a missing field on a.
    const CombineMode mode = combineModeOf(params().getString("mode", "multiply"));
    const auto fraction = static_cast<float>(params().getNumber("mix", 0.5));
    const auto constantB = static_cast<float>(params().getNumber("b", 1.0));
    // b can be absent in two ways: the list has fewer than two entries, or the second holds no
    // field. Both leave a null pointer, and the number b is passed alongside to take its place.
    std::shared_ptr<const FieldValue> b =
        inputs.size() > 1 ? sharedInput<FieldValue>(inputs[1]) : nullptr;
    std::shared_ptr<const FieldValue> a = requireFieldInput(inputs, 0, "FieldCombine", "a");
    return std::shared_ptr<const FieldValue>(std::make_shared<const CombineFieldValue>(
        std::move(a), std::move(b), constantB, mode, fraction));
}

std::vector<ParamSpec> FieldCombineOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        withChoices(
            ParamSpec("mode", std::string("multiply"), "multiply, add, subtract, min, max or mix"),
            {"multiply", "add", "subtract", "min", "max", "mix"}),
        ParamSpec("b", 1.0,
                  "The second value, while nothing is connected to the b input (a field there "
                  "replaces it)")
            .softRange(0.0, 1.0),
        withUnit(ParamSpec("mix", 0.5, "mix: how much of b")
                     .softRange(0.0, 1.0)
                     .showWhen("mode", {"mix"}),
                 "fraction"),
    };
}

std::string FieldCombineOp::role() const { return "field"; }

void registerFieldCombineOperator(OperatorRegistry& registry) {
    registry.add(
        "FieldCombine",
        OperatorInfo{"field", "Two fields multiplied, added, mixed...", "multiply add mix", {}},
        [] { return std::make_unique<FieldCombineOp>(); });
}

} // namespace velloran
