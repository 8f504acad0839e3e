#include "graph/detail/applyNodeParams.h"

#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/ParamValueJson.h"
#include "graph/paramSpecs.h"

#include <algorithm>
#include <map>
#include <string>

namespace velloran::detail {

namespace {

using nlohmann::json;

const char* const kDefinition = "definition";

// Whether a null stands anywhere in the value: where the writer put a number that was not
// finite.
bool holdsNull(const json& value) {
    if (value.is_null())
        return true;
    if (!value.is_structured())
        return false;
    return std::any_of(value.begin(), value.end(),
                       [](const json& inner) { return holdsNull(inner); });
}

// A value that cannot be read fails the reading, unless it holds a null: the param then keeps
// its default (or stays out when the type has none), so one value that was not finite never
// makes a graph unreadable.
void readStrictly(Operator& op, const std::string& name, const json& value,
                  const ParamValue* specDefault) {
    try {
        op.params().set(name, readParamValue(value, specDefault, name));
    } catch (const GraphError&) {
        if (!holdsNull(value))
            throw;
    } catch (const json::exception&) {
        if (!holdsNull(value))
            throw;
    }
}

// readStrictly into the values at `place`, the first value named `name` or after it.
void readStrictly(std::map<std::string, ParamValue>& values,
                  std::map<std::string, ParamValue>::iterator& place, const std::string& name,
                  const json& value, const ParamValue* specDefault) {
    try {
        ParamValue read = readParamValue(value, specDefault, name);
        if (place != values.end() && place->first == name)
            place->second = std::move(read);
        else
            place = values.emplace_hint(place, name, std::move(read));
    } catch (const GraphError&) {
        if (!holdsNull(value))
            throw;
    } catch (const json::exception&) {
        if (!holdsNull(value))
            throw;
    }
}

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
    // A Script's specifications depend on its definition; any other node's defaults were set
    // when it was made.
    std::map<std::string, ParamValue> madeDefaults;
    const std::map<std::string, ParamValue>* defaults = op.params().defaults.get();
    if (script || !defaults) {
        for (ParamSpec& spec : script ? allParamSpecs(op) : paramSpecs(op))
            madeDefaults.emplace(spec.name, std::move(spec.defaultValue));
        defaults = &madeDefaults;
    }

    // An object's members come in name order, as the defaults and values do: one walk along
    // each finds every name (an array's members, named by index, are looked up one by one).
    const bool inOrder = params.is_object();
    auto spec = defaults->begin();
    std::map<std::string, ParamValue>& values = op.params().values;
    auto place = values.begin();
    for (const auto& member : params.items()) {
        const std::string& name = member.key();
        const json& value = member.value();
        if ((script || compound) && name == kDefinition) {
            if (script)
                continue;
            if (lenient || value.is_object()) {
                op.params().set(name, definitionText(value));
                continue;
            }
        }
        if (inOrder) {
            while (spec != defaults->end() && spec->first < name)
                ++spec;
        } else {
            spec = defaults->find(name);
        }
        const bool hasSpec = spec != defaults->end() && spec->first == name;
        const ParamValue* specDefault = hasSpec ? &spec->second : nullptr;
        if (!lenient) {
            if (inOrder) {
                while (place != values.end() && place->first < name)
                    ++place;
                readStrictly(values, place, name, value, specDefault);
            } else {
                readStrictly(op, name, value, specDefault);
            }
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
