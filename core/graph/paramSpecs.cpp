/*
 * Merges the params an operator declares itself with the common and extra ones, looks single
 * params up, and loads defaults and limits into the operator's ParamSet. In the merge, earlier
 * sources win: own specs, then common, then extra.
 */
#include "graph/paramSpecs.h"

#include "graph/Affect.h"
#include "graph/Operator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>

namespace velloran {

namespace {

bool declares(const std::vector<ParamSpec>& specs, const std::string& name) {
    return std::any_of(specs.begin(), specs.end(),
                       [&](const ParamSpec& spec) { return spec.name == name; });
}

// The check runs against the growing list, so a name repeated within the added specs is also taken
// once. Repeats already in the first list stay.
void appendMissing(std::vector<ParamSpec>& specs, std::vector<ParamSpec> more) {
    for (ParamSpec& spec : more)
        if (!declares(specs, spec.name))
            specs.push_back(std::move(spec));
}

} // namespace

std::vector<ParamSpec> paramSpecs(const Operator& op) {
    std::vector<ParamSpec> specs = op.paramSpecs();
    appendMissing(specs, commonParamSpecs(op));
    return specs;
}

std::vector<ParamSpec> allParamSpecs(const Operator& op) {
    std::vector<ParamSpec> specs = paramSpecs(op);
    appendMissing(specs, op.extraParamSpecs());
    return specs;
}

const ParamValue* findParamSpec(const Operator& op, const std::string& name,
                                const ParamSpec** spec) {
    // paramSpecs returns a temporary, so the list is kept per thread to give the pointers
    // something to refer to. They hold until the next call of this overload on the same thread.
    thread_local std::vector<ParamSpec> specs;
    specs = paramSpecs(op);
    // Searched from the back: when an operator declares a name twice, the last declaration is
    // found.
    const auto last = std::find_if(specs.rbegin(), specs.rend(),
                                   [&](const ParamSpec& s) { return s.name == name; });
    if (last != specs.rend()) {
        *spec = &*last;
        return &last->defaultValue;
    }
    *spec = nullptr;
    // A value can be set without a spec. The result is then non-null while *spec is null, so
    // callers must test the two separately.
    const auto& values = op.params().values;
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

// Works on a description object as built for the user interface; the result points into it and
// lives only as long as it.
const nlohmann::json* findParamSpec(const nlohmann::json& description, const std::string& name) {
    if (!description.is_object())
        return nullptr;
    const auto params = description.find("params");
    if (params == description.end() || !params->is_array())
        return nullptr;
    for (const nlohmann::json& param : *params)
        if (param.is_object() && param.value("name", std::string()) == name)
            return &param;
    return nullptr;
}

// Can be called again: values already set stay, while defaults and limits are rebuilt from the
// current specs.
void applyParamSpecs(Operator& op) {
    ParamSet& params = op.params();
    auto defaults = std::make_shared<std::map<std::string, ParamValue>>();
    auto limits = std::make_shared<std::map<std::string, ParamSet::Limits>>();
    for (const ParamSpec& spec : paramSpecs(op)) {
        if (!params.has(spec.name))
            params.set(spec.name, spec.defaultValue);
        // emplace keeps the first spec of a repeated name, in line with the value set above.
        defaults->emplace(spec.name, spec.defaultValue);
        // A param without hard limits gets no entry, so absence means unlimited; one end alone may
        // also be empty.
        if (spec.hardMin || spec.hardMax)
            limits->emplace(spec.name, ParamSet::Limits{spec.hardMin, spec.hardMax});
    }
    // The finished maps replace the former ones whole, after the loop, so no half-filled map is
    // ever in place.
    params.defaults = std::move(defaults);
    params.limits = std::move(limits);
}

} // namespace velloran
