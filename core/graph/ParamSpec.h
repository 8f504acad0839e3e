#pragma once

#include "graph/ParamValue.h"
#include "graph/Port.h"
#include "graph/ValueKind.h"

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// Whether a text parameter names a strand channel the node writes or reads.
enum class ParamChannel : int { none = 0, writes = 1, reads = 2 };

// Whether a parameter may become an input port of its node: by its kind, never, or only as one
// value for the whole node (a Value port; none for a ramp or a map reference).
enum class ParamPortMode : int { automatic = 0, none = 1, uniform = 2 };

// A rule naming another parameter of the node and the values (as text) under which it holds.
struct ParamRule {
    std::string param;
    std::vector<std::string> in;
};

// One parameter of a node type. A description is written as one expression: a base spec of
// name, default and help text passed through builders, each returning a copy with one more
// property set (a temporary is moved rather than copied).
struct ParamSpec {
    std::string name;
    // Its alternative is the parameter's kind.
    ParamValue defaultValue;
    // Help text; "(mappable" in it makes the parameter mappable.
    std::string description;
    std::string unit;
    // Allowed texts of a choice parameter.
    std::vector<std::string> choices;
    // May be keyed over time.
    bool animatable = true;
    // Values read through the accessors are clamped into the hard limits.
    std::optional<double> hardMin;
    std::optional<double> hardMax;
    // Slider range; the hard limit stands in where absent.
    std::optional<double> softMin;
    std::optional<double> softMax;
    std::string group;
    bool isAdvanced = false;
    // Shown only while the named parameter has one of the values; empty param: always.
    ParamRule showRule;
    // The vector is a direction in world space.
    bool isWorldDirection = false;
    bool vectorExpression = false;
    // A colour a field may drive; offers a Field port.
    bool isColorField = false;
    // The unit applies only while the named parameter has one of the values.
    ParamRule unitRule;
    ParamChannel channel = ParamChannel::none;
    // A read channel that may be missing.
    bool channelOptional = false;
    ParamPortMode portMode = ParamPortMode::automatic;

    ParamSpec(std::string name, ParamValue defaultValue, std::string description = {});

    // Both hard limits.
    ParamSpec range(double lo, double hi) const&;
    ParamSpec range(double lo, double hi) &&;
    // The hard minimum; the maximum and the soft limits stay.
    ParamSpec min(double lo) const&;
    ParamSpec min(double lo) &&;
    // Both soft limits.
    ParamSpec softRange(double lo, double hi) const&;
    ParamSpec softRange(double lo, double hi) &&;
    ParamSpec notAnimatable() const&;
    ParamSpec notAnimatable() &&;
    ParamSpec inGroup(std::string groupName) const&;
    ParamSpec inGroup(std::string groupName) &&;
    ParamSpec advanced() const&;
    ParamSpec advanced() &&;
    // Replaces any earlier show rule.
    ParamSpec showWhen(std::string param, std::vector<std::string> values) const&;
    ParamSpec showWhen(std::string param, std::vector<std::string> values) &&;
    // Replaces any earlier unit rule.
    ParamSpec unitWhen(std::string param, std::vector<std::string> values) const&;
    ParamSpec unitWhen(std::string param, std::vector<std::string> values) &&;
    ParamSpec worldDirection() const&;
    ParamSpec worldDirection() &&;
    ParamSpec colorField() const&;
    ParamSpec colorField() &&;
    // The text names a channel the node writes; channelOptional stays.
    ParamSpec writesChannel() const&;
    ParamSpec writesChannel() &&;
    // The text names a channel the node reads, optional or not.
    ParamSpec readsChannel(bool optional) const&;
    ParamSpec readsChannel(bool optional) &&;
    // The parameter sets the node's own ports, so it never becomes an input.
    ParamSpec noPort() const&;
    ParamSpec noPort() &&;

    // Whether the description contains "(mappable" (exact, case-sensitive).
    bool saysMappable() const;

    // The optional port, named after the parameter, it offers when exposed as an input: a
    // Curve port for a ramp, a Field port when mappable, a colour field or a map reference,
    // else a Value port of the default's kind. False (port untouched) with portMode none, and
    // with portMode uniform for a ramp or a map reference (which then offer no Value port).
    bool inputPort(Port& port) const;
};

// The value kind of a default: bool, integer, number, choice or text (by hasChoices), vec3;
// any for a ramp or a map reference.
ValueKind valueKindOf(const ParamValue& value, bool hasChoices);

// "writes", "reads", or the empty text for any other channel field.
std::string channelUseName(ParamChannel channel);

} // namespace velloran
