#include "graph/detail/applyNodeParams.h"

#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/ParamValueJson.h"
#include "graph/paramSpecs.h"

#include <string>
#include <unordered_map>

namespace velloran::detail {

namespace {

using nlohmann::json;

const char* const kDefinition = "definition";

std::string definitionText(const json& definition) {
    return definition.is_string() ? definition.get<std::string>() : definition.dump();
}

} // namespace

void applyNodeParams(Operator& op, const json& params, ParamReading reading) {
    const bool lenient = reading == ParamReading::lenient;
    if (lenient && !params.is_object())
        return;
    const std::string type = op.typeName();
    const bool script = type == "Script";
    const bool compound = type == "Compound";
    if (script && params.is_object()) {
        const auto definition = params.find(kDefinition);
        if (definition != params.end())
            op.params().set(kDefinition, definitionText(*definition));
    }
    const std::vector<ParamSpec> specs = script ? allParamSpecs(op) : paramSpecs(op);
    std::unordered_map<std::string, const ParamValue*> defaults;
    for (const ParamSpec& spec : specs)
        defaults.emplace(spec.name, &spec.defaultValue);

    for (const auto& member : params.items()) {
        const std::string& name = member.key();
        const json& value = member.value();
        if (name == kDefinition && script)
            continue;
        if (name == kDefinition && compound && (lenient || value.is_object())) {
            op.params().set(name, definitionText(value));
            continue;
        }
        const auto spec = defaults.find(name);
        const ParamValue* specDefault = spec == defaults.end() ? nullptr : spec->second;
        if (!lenient) {
            op.params().set(name, readParamValue(value, specDefault, name));
            continue;
        }
        // A value of no readable form keeps the default; the other members still apply.
        try {
            op.params().set(name, readParamValue(value, specDefault, name));
        } catch (const GraphError&) {
        } catch (const json::exception&) {
        }
    }
}

} // namespace velloran::detail
