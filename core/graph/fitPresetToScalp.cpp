/*
 * Rescales a preset from the size recorded in it to a target size. fitPresetText parses the text
 * and hands it to fitPresetToScalp, which removes "size", works out the ratio and runs fitControls
 * before scaleGraphNodes. A control carries no unit of its own, so ControlFitter learns it from
 * the nodes bound to the control.
 */
#include "graph/fitPresetToScalp.h"

#include "graph/detail/forEachControlVariable.h"
#include "graph/detail/jsonText.h"
#include "graph/forEachGraphNode.h"
#include "graph/paramControlName.h"
#include "graph/paramUnit.h"
#include "graph/parsePresetObject.h"
#include "graph/scaleGraphText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// Keeps references to the controls and factors, so both must outlive it. One instance has to visit
// all nodes of a preset, because fitted_ is what stops a control with several bindings from being
// scaled again.
class ControlFitter {
public:
    ControlFitter(Json& controls, const UnitFactors& factors)
        : controls_(controls), factors_(factors) {}

    void visit(const Json& node) {
        const auto params = node.find("params");
        if (detail::jsonText(node, "type") == "Expression" && params != node.end())
            detail::forEachControlVariable(
                *params, [&](const std::string& control, const std::string& unit) {
                    fit("ctl_" + control, unit);
                });
        const auto paramControls = node.find("paramControls");
        if (paramControls == node.end() || !paramControls->is_object())
            return;
        for (auto it = paramControls->begin(); it != paramControls->end(); ++it)
            fit("ctl_" + paramControlName(*it), paramUnit(node, it.key(), 0));
    }

private:
    // With a factor of 1.5 a control of 2 becomes 3; a second binding finds the key in fitted_ and
    // leaves it at 3 instead of 4.5.
    void fit(const std::string& key, const std::string& unit) {
        if (fitted_.count(key) != 0)
            return;
        const auto value = controls_.find(key);
        const auto factor = factors_.find(unit);
        // Returning before the key is recorded lets a later binding, whose unit does have a
        // factor, still fit this control.
        if (value == controls_.end() || factor == factors_.end())
            return;
        if (value->is_number()) {
            *value = value->get<double>() * factor->second;
        } else if (value->is_array()) {
            for (Json& element : *value)
                if (element.is_number())
                    element = element.get<double>() * factor->second;
        }
        fitted_.insert(key);
    }

    Json& controls_;
    const UnitFactors& factors_;
    std::set<std::string> fitted_;
};

} // namespace

void fitControls(Json& preset, const UnitFactors& factors) {
    const auto controls = preset.find("controls");
    if (controls == preset.end() || !controls->is_object())
        return;
    ControlFitter fitter(*controls, factors);
    forEachGraphNode(preset, [&](Json& node) { fitter.visit(node); });
}

Json fitPresetToScalp(Json preset, std::optional<double> targetSize) {
    const auto size = preset.find("size");
    if (size == preset.end())
        return preset;
    // A "size" that is not a number counts as 0: the key is still dropped, but nothing is scaled.
    // It is read before the erase, which invalidates the iterator.
    const double made = size->is_number() ? size->get<double>() : 0.0;
    preset.erase(size);
    // Testing made first keeps the division away from zero. A preset made at 10 for a target of 15
    // gets the ratio 1.5.
    if (made > 0.0 && targetSize && *targetSize > 0.0 &&
        std::abs(*targetSize / made - 1.0) >= 1e-6) {
        const UnitFactors factors = unitFactors(*targetSize / made);
        fitControls(preset, factors);
        scaleGraphNodes(preset, factors, 0);
    }
    return preset;
}

std::string fitPresetText(const std::string& presetText, std::optional<double> targetSize) {
    return fitPresetToScalp(parsePresetObject(presetText), targetSize).dump();
}

} // namespace velloran
