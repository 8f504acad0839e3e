/*
 * Describes operator types, params and ports as JSON for the user interface. For the full list,
 * one operator of each registered type is created, asked for its role, channels, ports and params,
 * and dropped; menu data such as label and category comes from the type catalogue. Params and
 * ports have their own builders, which the public functions for a single one share, so both routes
 * give the same form.
 */
#include "graph/operatorDescriptions.h"

#include "graph/NodeTypeCatalog.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamValueJson.h"
#include "graph/paramSpecs.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace velloran {

namespace {

using nlohmann::json;

// Indexed by the variant's index, so the order must follow the alternatives of ParamValue. A new
// alternative needs its name here too, or the lookup would run past the array.
constexpr std::array<const char*, 7> kKindNames = {"bool", "int",  "float", "string",
                                                   "vec3", "ramp", "map"};

const char* kindName(const ParamValue& value) { return kKindNames[value.index()]; }

json ruleJson(const ParamRule& rule) { return json{{"param", rule.param}, {"in", rule.in}}; }

json paramSpecObject(const ParamSpec& spec) {
    const std::string kind = kindName(spec.defaultValue);
    json object = {{"name", spec.name},
                   {"kind", kind},
                   {"default", writeParamValue(spec.defaultValue)},
                   {"description", spec.description},
                   {"mappable", spec.saysMappable()},
                   {"unit", spec.unit},
                   {"choices", spec.choices},
                   {"animatable", spec.animatable},
                   {"group", spec.group},
                   {"advanced", spec.isAdvanced},
                   {"worldDirection", spec.isWorldDirection},
                   {"vectorExpression", spec.vectorExpression},
                   {"colorField", spec.isColorField},
                   {"channel", channelUseName(spec.channel)}};
    // Only numeric kinds carry "decimals"; a reader must expect it to be absent for the others.
    if (kind == "int" || kind == "float" || kind == "vec3")
        object["decimals"] = paramDecimals(spec, kind);
    // Limits are written only when set. A param with a hard minimum of 0 and no soft one gets both
    // "min" 0 and "softMin" 0; with neither, both members are absent.
    if (spec.hardMin)
        object["min"] = *spec.hardMin;
    if (spec.hardMax)
        object["max"] = *spec.hardMax;
    if (const std::optional<double> low = spec.softMin ? spec.softMin : spec.hardMin)
        object["softMin"] = *low;
    if (const std::optional<double> high = spec.softMax ? spec.softMax : spec.hardMax)
        object["softMax"] = *high;
    // A rule with an empty param name means no rule, and the member is left out.
    if (!spec.showRule.param.empty())
        object["showWhen"] = ruleJson(spec.showRule);
    if (!spec.unitRule.param.empty())
        object["unitWhen"] = ruleJson(spec.unitRule);
    if (spec.channelOptional)
        object["channelOptional"] = true;
    // inputPort fills the port and tells whether the param offers one; the port's contents are
    // used only when it does.
    if (Port port; spec.inputPort(port)) {
        json offered = {{"type", portTypeName(port.type)}};
        if (port.type == PortType::Value)
            offered["valueKind"] = valueKindName(port.valueKind);
        object["port"] = std::move(offered);
    }
    return object;
}

// A category that is not in the list serves as its own title, which covers roles used as
// categories.
std::string categoryTitle(const std::string& category) {
    for (const auto& [id, title] : nodeCategories())
        if (id == category)
            return title;
    return category;
}

json portsJson(const std::vector<Port>& ports, bool withOptional) {
    json list = json::array();
    for (const Port& port : ports)
        list.push_back(portJson(port, withOptional));
    return list;
}

json typeDescription(const std::string& type, const Operator& op) {
    const OperatorInfo* info = operatorInfo(type);
    const std::string role = op.role();
    // A type without catalogue info, or with an empty category there, is grouped under its role.
    // The info pointer may be null, so each use below tests it.
    const std::string category = info && !info->category.empty() ? info->category : role;
    // A use with an empty param is a channel written whatever the params say. Uses tied to a param
    // are left out here.
    json fixedChannels = json::array();
    for (const ChannelUse& use : op.channelsWritten())
        if (use.param.empty())
            fixedChannels.push_back(use.channel);
    json params = json::array();
    for (const ParamSpec& spec : paramSpecs(op))
        params.push_back(paramSpecObject(spec));
    return json{{"type", type},
                {"label", nodeTypeLabel(type)},
                {"category", category},
                {"categoryTitle", categoryTitle(category)},
                {"categoryOrder", categoryOrder(category)},
                {"order", nodeTypeOrder(type)},
                {"role", role},
                {"keywords", info ? info->keywords : std::string()},
                {"hidden", info ? info->hidden : false},
                {"description", info ? info->description : std::string()},
                {"version", op.latestVersion()},
                {"fixedChannels", std::move(fixedChannels)},
                {"inputs", portsJson(op.inputs(), true)},
                {"output", portJson(op.output(), false)},
                {"outputs", portsJson(op.outputs(), false)},
                {"params", std::move(params)}};
}

} // namespace

std::string operatorDescriptionsJson() {
    const OperatorRegistry& registry = OperatorRegistry::instance();
    json catalogue = json::array();
    // The operator is a temporary that dies at the end of this statement, so the description must
    // hold copies and no references into it.
    for (const std::string& type : registry.typeNames())
        catalogue.push_back(typeDescription(type, *registry.create(type)));
    return catalogue.dump();
}

std::string paramSpecJson(const ParamSpec& spec) { return paramSpecObject(spec).dump(); }

// The tests run in order and the first match wins: an "int" with unit "angle" gets 0, not 1. Units
// not named here fall through to the size of the range.
int paramDecimals(const ParamSpec& spec, const std::string& kindName) {
    if (kindName == "int" || spec.unit == "pixels")
        return 0;
    if (spec.unit == "angle")
        return 1;
    if (spec.unit == "fraction" || spec.unit == "color")
        return 3;
    if (spec.unit == "turns" || spec.unit == "seconds")
        return 2;
    // Each end falls back to its hard limit on its own, so a soft minimum may pair with a hard
    // maximum, as in the sliders.
    const std::optional<double> low = spec.softMin ? spec.softMin : spec.hardMin;
    const std::optional<double> high = spec.softMax ? spec.softMax : spec.hardMax;
    // Without both ends, the range is taken as twice the size of a float default: 5.0 gives 10 and
    // so 2 decimals. Other kinds, such as a vec3, have no single number to measure and get 3.
    double x = 0.0;
    if (low && high)
        x = *high - *low;
    else if (const double* number = std::get_if<double>(&spec.defaultValue))
        x = 2.0 * std::fabs(*number);
    else
        return 3;
    // Smaller ranges get more digits: 0 to 100 gives 1, 0 to 10 gives 2, 0 to 1 gives 3 and 0 to
    // 0.05 gives 4.
    if (x >= 100.0)
        return 1;
    if (x >= 10.0)
        return 2;
    // A zero range, as from a default of 0, says nothing about scale and takes the usual 3 rather
    // than 4.
    if (x >= 0.1 || x <= 0.0)
        return 3;
    return 4;
}

// Input lists ask for "optional"; output ports are written without it.
json portJson(const Port& port, bool withOptional) {
    json object = {{"name", port.name}, {"type", portTypeName(port.type)}};
    if (withOptional)
        object["optional"] = port.optional;
    if (port.type == PortType::Value)
        object["valueKind"] = valueKindName(port.valueKind);
    return object;
}

} // namespace velloran
