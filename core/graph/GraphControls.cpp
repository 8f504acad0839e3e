/*
 * Drives operator parameters from two places besides the user: named controls in the evaluation
 * context, and values fed through exposed input ports. Each drive keeps an entry per parameter
 * with the user's value and its own last write, so that value can come back when the drive ends
 * and a change by the user in between is noticed. Keys and exposed names are checked in full
 * before the node changes. Controls leave a parameter alone while a connected Value port feeds it,
 * and feeding settles the upstream nodes before evaluating them.
 */
#include "graph/Graph.h"

#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/GraphInputs.h"
#include "graph/ParamSpec.h"
#include "graph/coerceParamValue.h"
#include "graph/paramSpecs.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velloran {

namespace {

bool sameParamValue(const ParamValue& a, const ParamValue& b) {
    return hashParamValue(0, a) == hashParamValue(0, b);
}

// The default a drive falls back to: the last specification's, else the stored value; nullopt
// for an unknown parameter.
std::optional<ParamValue> paramDefault(const Operator& op, const std::string& name) {
    const ParamSpec* spec = nullptr;
    const ParamValue* value = findParamSpec(op, name, &spec);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

// Hands out the first match as a value of its own, because the list is local and a pointer into it
// would dangle.
std::optional<ParamSpec> specAmongAll(const Operator& op, const std::string& name) {
    std::vector<ParamSpec> specs = allParamSpecs(op);
    const auto it = std::find_if(specs.begin(), specs.end(),
                                 [&](const ParamSpec& s) { return s.name == name; });
    if (it == specs.end())
        return std::nullopt;
    return std::move(*it);
}

// A drive stopped: the user's value comes back unless the user changed the parameter since.
void restore(ParamSet& params, const std::string& name, const ParamOverride& entry) {
    // With base 2 and last write 5, a parameter still at 5 returns to 2, while one the user has
    // since set to 3 stays at 3. A parameter no longer in the set is not put back.
    const auto it = params.values.find(name);
    if (entry.written && it != params.values.end() && sameParamValue(it->second, entry.lastWritten))
        it->second = entry.base;
}

// The drive's entry is about to write: the current value becomes the base unless it is still
// what the drive wrote last.
void takeBase(ParamOverride& entry, const ParamValue& current) {
    // Without this test a second pass would take the drive's own write for the user's value. With
    // base 2 and last write 5, finding 5 keeps the base at 2, and finding 3 makes 3 the new base.
    if (!entry.written || !sameParamValue(current, entry.lastWritten))
        entry.base = current;
}

// Call takeBase first, since this overwrites the current value it reads. The last write is copied
// before the value is moved into the set.
void write(ParamSet& params, const std::string& name, ParamOverride& entry, ParamValue value) {
    entry.lastWritten = value;
    entry.written = true;
    params.set(name, std::move(value));
}

bool isVector(const ParamValue& value) { return std::holds_alternative<Vec3f>(value); }

// These are the kinds controlledValue can produce, and the two must agree: a kind accepted here
// but unknown there would leave the parameter at the user's value.
bool keyable(const ParamValue& value) {
    return std::holds_alternative<bool>(value) || std::holds_alternative<long long>(value) ||
           std::holds_alternative<double>(value) || isVector(value);
}

// Drops the fed-value entries whose parameter is no longer fed through a connected Value port.
void restoreUnfed(const Graph& graph, uint32_t id, GraphNode& node) {
    for (auto it = node.inputOverrides.begin(); it != node.inputOverrides.end();) {
        if (graph.hasInput(id, it->first)) {
            ++it;
            continue;
        }
        restore(node.op->params(), it->first, it->second);
        it = node.inputOverrides.erase(it);
    }
}

// The controls' new value for a parameter whose default has this kind; nullopt when a control
// is missing or is not a field.
std::optional<ParamValue> controlledValue(const EvalContext& context,
                                          const std::vector<std::string>& controls,
                                          const ParamValue& kind) {
    float c[3] = {0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < controls.size() && i < 3; ++i) {
        const auto field = sharedInput<FieldValue>(context.input("control:" + controls[i]));
        // One missing control voids the whole value, so a vector is never driven in some
        // components and left at zero in the others.
        if (!field)
            return std::nullopt;
        // A field is reduced to one number, its maximum.
        c[i] = field->maxValue();
    }
    if (isVector(kind))
        return ParamValue{Vec3f{c[0], c[1], c[2]}};
    // A switch turns on from 0.5 upwards: 0.5 gives true, 0.49 false.
    if (std::holds_alternative<bool>(kind))
        return ParamValue{c[0] >= 0.5f};
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (std::holds_alternative<long long>(kind))
        return ParamValue{static_cast<long long>(std::llroundf(c[0]))};
    if (std::holds_alternative<double>(kind))
        return ParamValue{static_cast<double>(c[0])};
    return std::nullopt;
}

} // namespace

bool Graph::exposedIsValue(const GraphNode& node, std::size_t index) {
    if (index >= node.exposedParams.size())
        return false;
    // A name without a specification, or a specification that offers no port, also gives false.
    const std::optional<ParamSpec> spec = specAmongAll(*node.op, node.exposedParams[index]);
    Port port;
    return spec && spec->inputPort(port) && port.type == PortType::Value;
}

bool Graph::hasInput(uint32_t id, const std::string& param) const {
    const GraphNode& n = nodeConst(id);
    const auto it = std::find(n.exposedParams.begin(), n.exposedParams.end(), param);
    if (it == n.exposedParams.end())
        return false;
    const auto index = static_cast<std::size_t>(it - n.exposedParams.begin());
    // Exposed parameters take the slots after the operator's own inputs: with two inputs, the
    // exposed parameter at index 1 sits at slot 3.
    const std::size_t slot = n.op->inputs().size() + index;
    return slot < n.sources.size() && n.sources[slot] != 0 && exposedIsValue(n, index);
}

void Graph::setKeyedParams(uint32_t id, std::map<std::string, std::vector<std::string>> keys) {
    GraphNode& n = node(id);
    const std::string type = n.op->typeName();
    // Every entry is checked before anything is assigned, so a throw leaves the former keys and
    // parameter values in place.
    for (const auto& [param, controls] : keys) {
        const std::string prefix = type + " param '" + param + "'";
        const ParamSpec* spec = nullptr;
        const ParamValue* found = findParamSpec(*n.op, param, &spec);
        if (found == nullptr)
            throw GraphError(type + " has no param '" + param + "' to key");
        // A parameter found without a specification passes this test, as nothing declares it fixed
        // over time.
        if (spec != nullptr && !spec->animatable)
            throw GraphError(prefix +
                             " cannot be keyed: it sets how many strands, points or cards there "
                             "are, or where they go, which must stay the same on every frame");
        if (!keyable(*found))
            throw GraphError(prefix + " cannot be keyed: only numbers, switches and vectors can");
        const bool vector = isVector(*found);
        if (controls.size() != (vector ? 3u : 1u))
            throw GraphError(prefix + " is keyed by " +
                             (vector ? "three controls (x, y, z)" : "one control"));
        if (std::any_of(controls.begin(), controls.end(),
                        [](const std::string& control) { return control.empty(); }))
            throw GraphError(prefix + ": a control needs a name");
    }
    // The new keys replace the former ones as a whole, so an empty map ends all keying. Parameters
    // keyed before and after keep their entry, and with it the user's value, even if their
    // controls differ.
    n.paramControls = std::move(keys);
    for (auto it = n.controlOverrides.begin(); it != n.controlOverrides.end();) {
        if (n.paramControls.count(it->first) != 0) {
            ++it;
            continue;
        }
        restore(n.op->params(), it->first, it->second);
        it = n.controlOverrides.erase(it);
    }
}

void Graph::setParamInputs(uint32_t id, std::vector<std::string> names) {
    GraphNode& n = node(id);
    const std::string type = n.op->typeName();
    const std::vector<Port> ins = n.op->inputs();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& param = names[i];
        const std::optional<ParamSpec> spec = specAmongAll(*n.op, param);
        if (!spec)
            throw GraphError(type + " has no param '" + param + "' to expose");
        Port port;
        if (!spec->inputPort(port))
            throw GraphError(type + " param '" + param + "' cannot be an input: " +
                             (spec->portMode == ParamPortMode::none
                                  ? "it sets the node's own ports"
                                  : "no node gives what it holds"));
        // Inputs are looked up by name and the first match wins, so an exposed parameter sharing
        // an operator input's name could not be reached by name.
        if (std::any_of(ins.begin(), ins.end(), [&](const Port& p) { return p.name == param; }))
            throw GraphError("param '" + param + "' has the name of an input of " + type);
        // Searches the names before this one, so a repeat is caught at its second place: for a, b,
        // a the check fails at index 2.
        if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), param) !=
            names.begin() + static_cast<std::ptrdiff_t>(i))
            throw GraphError("param '" + param + "' exposed twice");
    }
    // Shrinking to the operator's own inputs first is what drops the former exposed connections.
    // Resizing straight to the new count could leave an old connection on a slot that now belongs
    // to another parameter.
    n.resizeInputs(ins.size());
    n.exposedParams = std::move(names);
    n.resizeInputs(ins.size() + n.exposedParams.size());
    // The new slots are still unconnected, so every parameter fed until now gets the user's value
    // back here, even one that is exposed again.
    restoreUnfed(*this, id, n);
}

void Graph::applyControls(const EvalContext& context) {
    for (auto& [id, n] : nodes) {
        for (const auto& [param, controls] : n.paramControls) {
            if (hasInput(id, param))
                continue;
            const std::optional<ParamValue> fallback = paramDefault(*n.op, param);
            if (!fallback)
                continue;
            ParamSet& params = n.op->params();
            ParamOverride& entry = n.controlOverrides[param];
            const auto stored = params.values.find(param);
            // The base must be settled before the write below. A parameter the set does not hold
            // yet starts from the default.
            takeBase(entry, stored != params.values.end() ? stored->second : *fallback);
            std::optional<ParamValue> value = controlledValue(context, controls, *fallback);
            // Without a usable control the base is written and the entry stays, so the drive
            // resumes once the control is there again.
            write(params, param, entry, value ? std::move(*value) : entry.base);
        }
    }
}

void Graph::resolveParamInputs(uint32_t id, const EvalContext& context, EvaluationPass& pass,
                               TransientResults* transient, std::vector<bool>& visited) {
    // Zero in a node's sources marks an unconnected slot, so the recursion below can pass sources
    // on unchecked.
    if (id == 0)
        return;
    const auto found = nodes.find(id);
    if (found == nodes.end())
        return;
    if (visited.size() <= id)
        visited.resize(static_cast<std::size_t>(id) + 1, false);
    if (visited[id])
        return;
    // The flags are shared by the whole walk, so a node reached along several paths is handled
    // once.
    visited[id] = true;
    GraphNode& n = found->second;
    // Upstream nodes go first: evaluating a feeder below needs its parameters written, and its
    // time-varying flag is read afterwards.
    for (const uint32_t source : n.sources)
        resolveParamInputs(source, context, pass, transient, visited);

    // Cleared before the early return, so a node that is no longer fed does not keep the flag from
    // an earlier pass.
    n.timeVarying = false;
    // Leftover entries alone keep the node from returning here, because a disconnected parameter
    // still has to get its value back.
    if (n.exposedParams.empty() && n.inputOverrides.empty())
        return;
    restoreUnfed(*this, id, n);
    const std::size_t inputCount = n.op->inputs().size();
    const std::string type = n.op->typeName();
    for (std::size_t k = 0; k < n.exposedParams.size(); ++k) {
        const std::string param = n.exposedParams[k];
        const std::size_t slot = inputCount + k;
        if (slot >= n.sources.size() || n.sources[slot] == 0 || !exposedIsValue(n, k))
            continue;
        const std::optional<ParamSpec> spec = specAmongAll(*n.op, param);
        if (!spec)
            continue;
        // Builds the error and leaves the throw to the caller, so each message names the node, if
        // it has a name, and the parameter.
        const auto fail = [&](const std::string& text) {
            const std::string named = n.name.empty() ? "" : "node '" + n.name + "': ";
            return GraphError(named + type + " param '" + param + "' " + text);
        };

        const uint32_t source = n.sources[slot];
        const std::vector<PortValue> values = evaluateNode(source, context, pass, transient);
        const std::size_t output = n.sourceOutputs[slot];
        // An output index out of range and a value that is not uniform both become null and end in
        // the same error.
        const auto fed = output < values.size() ? sharedInput<UniformValue>(values[output])
                                                : std::shared_ptr<const UniformValue>{};
        if (!fed)
            throw fail("takes one value for the whole node, not a value per strand or a curve");
        const GraphNode& feeder = nodeConst(source);
        // A value counts as changing over time if it says so itself, if its feeder has keyed
        // parameters, or if the feeder was in turn fed a changing value. The last case carries the
        // flag along a chain of fed nodes.
        const bool varies = fed->timeVarying || !feeder.paramControls.empty() || feeder.timeVarying;
        if (varies && !spec->animatable)
            throw fail("cannot take a value that changes over time (an expression of the frame, a "
                       "keyed value): it sets how many strands, points or cards there are, or "
                       "where they go, which must stay the same on every frame");
        ParamValue converted;
        try {
            // Conversion comes before the parameter or its entry is touched, so a value that
            // cannot be converted leaves both as they were.
            converted = coerceParamValue(fed->value, *spec);
        } catch (const GraphError& e) {
            throw fail(std::string("is fed a value it cannot take: ") + e.what());
        }
        ParamSet& params = n.op->params();
        ParamOverride& entry = n.inputOverrides[param];
        const auto stored = params.values.find(param);
        takeBase(entry, stored != params.values.end() ? stored->second : spec->defaultValue);
        write(params, param, entry, std::move(converted));
        if (varies)
            n.timeVarying = true;
    }
}

ParamSet Graph::paramsToSave(uint32_t id) const {
    const GraphNode& n = nodeConst(id);
    // Works on a copy, so the live operator keeps its driven values and bindings while the saved
    // set gets the bases back.
    ParamSet saved = n.op->params();
    saved.clearBindings();
    for (const auto* drives : {&n.controlOverrides, &n.inputOverrides})
        for (const auto& [param, entry] : *drives)
            restore(saved, param, entry);
    return saved;
}

} // namespace velloran
