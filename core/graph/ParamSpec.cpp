/*
 * Builds parameter descriptions through chained setters and derives from them the input port a
 * parameter can offer. Each setter comes as a pair: the const& form copies the spec and forwards
 * to the && form, which changes the temporary and moves it on. A later call in the chain
 * overwrites what an earlier one set in the same field, so order matters there. inputPort then
 * combines the port mode, the kind of the default and the mappable marks to choose a port type.
 */
#include "graph/ParamSpec.h"

namespace velloran {

ParamSpec::ParamSpec(std::string specName, ParamValue specDefault, std::string specDescription)
    : name(std::move(specName)), defaultValue(std::move(specDefault)),
      description(std::move(specDescription)) {}

// The copy is a temporary, so the call picks the && overload; without that overload this would
// call itself endlessly.
ParamSpec ParamSpec::range(double lo, double hi) const& { return ParamSpec(*this).range(lo, hi); }
ParamSpec ParamSpec::range(double lo, double hi) && {
    hardMin = lo;
    hardMax = hi;
    // Inside an && method *this is still an lvalue, so the move is needed to avoid a copy.
    // Returning by value keeps the result valid after the temporary in the chain is gone.
    return std::move(*this);
}

ParamSpec ParamSpec::min(double lo) const& { return ParamSpec(*this).min(lo); }
ParamSpec ParamSpec::min(double lo) && {
    // Touches one bound, so range(0, 10).min(2) gives 2 to 10, while min(2).range(0, 10) gives 0
    // to 10.
    hardMin = lo;
    return std::move(*this);
}

ParamSpec ParamSpec::softRange(double lo, double hi) const& {
    return ParamSpec(*this).softRange(lo, hi);
}
ParamSpec ParamSpec::softRange(double lo, double hi) && {
    softMin = lo;
    softMax = hi;
    return std::move(*this);
}

ParamSpec ParamSpec::notAnimatable() const& { return ParamSpec(*this).notAnimatable(); }
ParamSpec ParamSpec::notAnimatable() && {
    animatable = false;
    return std::move(*this);
}

ParamSpec ParamSpec::inGroup(std::string groupName) const& {
    return ParamSpec(*this).inGroup(std::move(groupName));
}
ParamSpec ParamSpec::inGroup(std::string groupName) && {
    group = std::move(groupName);
    return std::move(*this);
}

ParamSpec ParamSpec::advanced() const& { return ParamSpec(*this).advanced(); }
ParamSpec ParamSpec::advanced() && {
    isAdvanced = true;
    return std::move(*this);
}

ParamSpec ParamSpec::showWhen(std::string param, std::vector<std::string> values) const& {
    return ParamSpec(*this).showWhen(std::move(param), std::move(values));
}
ParamSpec ParamSpec::showWhen(std::string param, std::vector<std::string> values) && {
    showRule = ParamRule{std::move(param), std::move(values)};
    return std::move(*this);
}

ParamSpec ParamSpec::unitWhen(std::string param, std::vector<std::string> values) const& {
    return ParamSpec(*this).unitWhen(std::move(param), std::move(values));
}
ParamSpec ParamSpec::unitWhen(std::string param, std::vector<std::string> values) && {
    unitRule = ParamRule{std::move(param), std::move(values)};
    return std::move(*this);
}

ParamSpec ParamSpec::worldDirection() const& { return ParamSpec(*this).worldDirection(); }
ParamSpec ParamSpec::worldDirection() && {
    isWorldDirection = true;
    return std::move(*this);
}

ParamSpec ParamSpec::colorField() const& { return ParamSpec(*this).colorField(); }
ParamSpec ParamSpec::colorField() && {
    isColorField = true;
    return std::move(*this);
}

ParamSpec ParamSpec::writesChannel() const& { return ParamSpec(*this).writesChannel(); }
ParamSpec ParamSpec::writesChannel() && {
    channel = ParamChannel::writes;
    return std::move(*this);
}

ParamSpec ParamSpec::readsChannel(bool optional) const& {
    return ParamSpec(*this).readsChannel(optional);
}
ParamSpec ParamSpec::readsChannel(bool optional) && {
    channel = ParamChannel::reads;
    channelOptional = optional;
    return std::move(*this);
}

ParamSpec ParamSpec::noPort() const& { return ParamSpec(*this).noPort(); }
ParamSpec ParamSpec::noPort() && {
    portMode = ParamPortMode::none;
    return std::move(*this);
}

// The opening bracket is part of the match: "Length (mappable)" counts, "mappable length" does
// not.
bool ParamSpec::saysMappable() const { return description.find("(mappable") != std::string::npos; }

bool ParamSpec::inputPort(Port& port) const {
    if (portMode == ParamPortMode::none)
        return false;
    const bool curveOrMap =
        std::holds_alternative<Ramp>(defaultValue) || std::holds_alternative<MapRef>(defaultValue);
    if (portMode == ParamPortMode::uniform && curveOrMap)
        return false;
    // Filled from a fresh Port, so nothing the caller's port held before survives in the result.
    Port offered;
    offered.name = name;
    offered.optional = true;
    // Tested before the mappable marks, so a ramp stays a Curve port even if its description says
    // it is mappable.
    if (std::holds_alternative<Ramp>(defaultValue)) {
        offered.type = PortType::Curve;
    } else if (portMode == ParamPortMode::automatic &&
               (saysMappable() || isColorField || std::holds_alternative<MapRef>(defaultValue))) {
        offered.type = PortType::Field;
    } else {
        offered.type = PortType::Value;
        offered.valueKind = valueKindOf(defaultValue, !choices.empty());
    }
    port = std::move(offered);
    return true;
}

ValueKind valueKindOf(const ParamValue& value, bool hasChoices) {
    // The cases are positions in the ParamValue variant, so reordering or inserting alternatives
    // there changes the kinds returned here without a compile error.
    switch (value.index()) {
    case 0:
        return ValueKind::boolean;
    case 1:
        return ValueKind::integer;
    case 2:
        return ValueKind::number;
    case 3:
        return hasChoices ? ValueKind::choice : ValueKind::text;
    case 4:
        return ValueKind::vec3;
    default:
        return ValueKind::any;
    }
}

std::string channelUseName(ParamChannel channel) {
    switch (channel) {
    case ParamChannel::writes:
        return "writes";
    case ParamChannel::reads:
        return "reads";
    default:
        return {};
    }
}

} // namespace velloran
