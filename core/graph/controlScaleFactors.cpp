/*
 * Finds the scale factor for each control bound in a graph, from the unit of what the control
 * drives. controlScaleFactors walks the nodes and shows each to one collector, which looks up
 * units in a table built once for the given scale. The first binding with a known unit decides, so
 * the order of the walk matters.
 */
#include "graph/controlScaleFactors.h"

#include "graph/detail/forEachControlVariable.h"
#include "graph/detail/jsonText.h"
#include "graph/forEachGraphNode.h"
#include "graph/paramUnit.h"
#include "graph/parseGraphOrDefault.h"
#include "graph/unitScale.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

class ControlFactorCollector {
public:
    explicit ControlFactorCollector(double scale) : factors_(unitFactors(scale)) {}

    void visit(const Json& node) {
        const auto params = node.find("params");
        // Expression variables are read before paramControls, so they win when a node binds one
        // control both ways.
        if (detail::jsonText(node, "type") == "Expression" && params != node.end())
            detail::forEachControlVariable(*params,
                                           [&](const std::string& control,
                                               const std::string& unit) { record(control, unit); });
        const auto paramControls = node.find("paramControls");
        if (paramControls == node.end() || !paramControls->is_object())
            return;
        for (auto it = paramControls->begin(); it != paramControls->end(); ++it) {
            // All controls in an array share this unit, asked for with index 0.
            const std::string unit = paramUnit(node, it.key(), 0);
            if (it->is_string()) {
                record(it->get_ref<const std::string&>(), unit);
            } else if (it->is_array()) {
                for (const Json& control : *it)
                    if (control.is_string())
                        record(control.get_ref<const std::string&>(), unit);
            }
        }
    }

    // Moves the map out, so call it once, after the walk.
    std::map<std::string, double> take() { return std::move(result_); }

private:
    // The first binding of a control wins.
    void record(const std::string& name, const std::string& unit) {
        // A unit without a factor records nothing, which leaves the control open to a later
        // binding. emplace does not replace an existing entry.
        const auto factor = factors_.find(unit);
        if (factor != factors_.end() && !name.empty())
            result_.emplace(name, factor->second);
    }

    UnitFactors factors_;
    std::map<std::string, double> result_;
};

} // namespace

std::map<std::string, double> controlScaleFactors(const std::string& graphText, double scale) {
    // A scale of no use gives an empty map before any parsing is done.
    if (!isUsefulScale(scale))
        return {};
    Json graph = parseGraphOrDefault(graphText);
    if (graph.is_null())
        return {};
    ControlFactorCollector collector(scale);
    forEachGraphNode(graph, [&](Json& node) { collector.visit(node); });
    return collector.take();
}

} // namespace velloran
