/*
 * Returns a node's parameters with the values of connected parameter inputs put in place of the
 * stored ones. The result is a copy, so the operator's own parameters stay as they are.
 */
#include "gpu/boundParams.h"

#include "graph/GraphDocument.h"
#include "graph/PortValue.h"
#include "graph/coerceParamValue.h"

#include <algorithm>

namespace velloran::gpu {

ParamSet boundParams(const GraphDocument& doc, uint32_t node) {
    const Operator& op = doc.graph.nodeOperatorConst(node);
    ParamSet params = op.params();
    const std::vector<Port> inputs = op.inputs();
    const std::vector<std::string>& exposed = doc.graph.paramInputs(node);
    for (std::size_t i = 0; i < exposed.size(); ++i) {
        uint32_t source = 0;
        uint64_t output = 0;
        // Parameter inputs are numbered after the regular ones: with two regular inputs, exposed
        // parameter 1 is input 3. An unconnected one keeps its stored value.
        if (!doc.graph.inputSource(node, inputs.size() + i, &source, &output))
            continue;
        const PortValue value = doc.graph.cachedOutputAt(source, output);
        const std::string& name = exposed[i];
        if (auto field = sharedInput<FieldValue>(value)) {
            params.setField(name, std::move(field));
        } else if (auto ramp = sharedInput<Ramp>(value)) {
            params.setRamp(name, std::move(ramp));
        } else if (auto uniform = sharedInput<UniformValue>(value)) {
            // A single value becomes a constant field, unless a regular input has the same name;
            // then the stored parameter stays.
            const bool regularInput = std::any_of(
                inputs.begin(), inputs.end(), [&](const Port& port) { return port.name == name; });
            if (!regularInput)
                params.setField(name, constantFieldOf(&uniform->value));
        }
    }
    return params;
}

} // namespace velloran::gpu
