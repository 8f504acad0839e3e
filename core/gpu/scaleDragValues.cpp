/*
 * Multiplies dragged param values in place by the factor their unit has at the scene scale. Each
 * entry's name leads through the document's node ids to an operator, whose specs say which params
 * carry a unit. A second call on the same values would scale them again.
 */
#include "gpu/scaleDragValues.h"

#include "graph/GraphDocument.h"
#include "graph/paramSpecs.h"
#include "graph/unitScale.h"

#include <algorithm>

namespace velloran::gpu {
namespace {

// A param's unit holds only while its controlling param has one of the listed values.
bool unitApplies(const ParamSpec& spec, const ParamSet& params) {
    // A unit without a controlling param holds unconditionally.
    if (spec.unitRule.param.empty())
        return true;
    const std::string current = params.getString(spec.unitRule.param, "");
    return std::find(spec.unitRule.in.begin(), spec.unitRule.in.end(), current) !=
           spec.unitRule.in.end();
}

} // namespace

void scaleDragValues(const GraphDocument& doc, double sceneScale, DragValues& values) {
    if (sceneScale == 1.0)
        return;
    for (auto& [name, params] : values) {
        auto found = doc.nodeIds.find(name);
        if (found == doc.nodeIds.end())
            continue;
        const Operator& op = doc.graph.nodeOperatorConst(found->second);
        for (const ParamSpec& spec : paramSpecs(op)) {
            auto value = params.find(spec.name);
            // The rule reads the controlling param from the node itself, not from the dragged
            // values.
            if (value == params.end() || !unitApplies(spec, op.params()))
                continue;
            const std::optional<double> factor = unitScale(spec.unit, sceneScale);
            if (!factor)
                continue;
            // Values of other types pass through unscaled.
            if (double* number = std::get_if<double>(&value->second)) {
                *number *= *factor;
            } else if (Vec3f* vector = std::get_if<Vec3f>(&value->second)) {
                const float f = static_cast<float>(*factor);
                *vector = {vector->x * f, vector->y * f, vector->z * f};
            }
        }
    }
}

} // namespace velloran::gpu
