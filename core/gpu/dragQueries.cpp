/*
 * Answers the planner's questions about a single node param: whether a connection, a map or a
 * field supplies it, and which value is being dragged for it. Graph queries take the node id,
 * while drag values are keyed by node name, so the lookups translate the id first.
 */
#include "gpu/dragQueries.h"

#include "gpu/plannerQueries.h"
#include "graph/Affect.h"
#include "graph/GraphDocument.h"

#include <algorithm>

namespace velloran::gpu {

bool fedByControl(const GraphDocument& doc, uint32_t node, const std::string& param) {
    const std::vector<std::string>& exposed = doc.graph.paramInputs(node);
    auto found = std::find(exposed.begin(), exposed.end(), param);
    if (found == exposed.end())
        return false;
    // Ports of exposed params follow the operator's own inputs: with 2 inputs, the second exposed
    // param is at slot 3.
    const std::size_t slot = doc.graph.nodeOperatorConst(node).inputs().size() +
                             static_cast<std::size_t>(found - exposed.begin());
    uint32_t source = 0;
    // The source is looked at only after inputSource reports a connection.
    return doc.graph.inputSource(node, slot, &source) &&
           doc.graph.nodeOperatorConst(source).typeName() == "Control";
}

bool affectInUse(const GraphDocument& doc, uint32_t node) {
    const Operator& op = doc.graph.nodeOperatorConst(node);
    return (op.params().has("affect") && affectLevel(op) == AffectLevel::partial) ||
           affectIsInput(doc, node);
}

bool isMappedParam(const ParamSet& params, const std::string& param) {
    // A stored map answers at once; the field is looked up, and that read logged, only without
    // one.
    auto value = params.values.find(param);
    if (value != params.values.end() && std::holds_alternative<MapRef>(value->second))
        return true;
    return params.field(param) != nullptr;
}

// The pointer refers into `values`, so it lasts only as long as that entry does.
const DragValue* findDragValue(const GraphDocument& doc, const DragValues& values, uint32_t node,
                               const std::string& param) {
    auto dragged = values.find(doc.nodeName(node));
    if (dragged == values.end())
        return nullptr;
    auto value = dragged->second.find(param);
    return value == dragged->second.end() ? nullptr : &value->second;
}

std::optional<double> findDragNumber(const GraphDocument& doc, const DragValues& values,
                                     uint32_t node, const std::string& param) {
    const DragValue* value = findDragValue(doc, values, node, param);
    if (!value || !std::holds_alternative<double>(*value))
        return std::nullopt;
    return std::get<double>(*value);
}

} // namespace velloran::gpu
