/*
 * Serves the built-in Simulate presets. simulatePresets lists their names and texts, while
 * simulatePreset looks a name up and passes its shaping values through presetJson, which adds the
 * fixed parameters and writes the JSON. The names in the list, the branches of the lookup and the
 * text of the error are separate copies that have to agree.
 */
#include "simulation/simulatePresets.h"

#include "graph/ParamValue.h"
#include "graph/ParamValueJson.h"
#include "simulation/SimSettings.h"

#include <map>
#include <stdexcept>

namespace velloran {

namespace {

// The values that shape the motion; every other parameter is left as it is.
struct PresetValues {
    double bend;
    double twist;
    double damping;
    double inertia;
    Ramp rootStiffnessProfile;
};

std::string presetJson(const PresetValues& values) {
    // The map sorts by name, which gives the JSON its member order whatever the order here.
    const std::map<std::string, ParamValue> params{
        {"groomedUnderGravity", true},
        {"bend", values.bend},
        {"twist", values.twist},
        {"damping", values.damping},
        {"drag", 0.05},
        {"rootStiffness", 1.0},
        {"rootStiffnessProfile", values.rootStiffnessProfile},
        {"inertia", values.inertia},
        {"iterations", 6LL},
    };
    return paramValuesJson(params);
}

Ramp furProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {0.5f, 0.7f}, {1.0f, 0.35f}};
    return ramp;
}

} // namespace

const std::vector<SimulatePreset>& simulatePresets() {
    static const std::vector<SimulatePreset> presets{
        {"default", "Default",
         "The Simulate node's defaults: hair that swings freely, held only near the root"},
        {"fur", "Fur",
         "Springy fur that holds its groom: gravity barely changes it, the head's motion shakes "
         "it and it springs back to its groomed shape in a few quick swings"},
    };
    return presets;
}

std::string simulatePreset(const std::string& name) {
    if (name == "default")
        return presetJson({0.5, 0.5, 0.1, 1.0, SimSettings::defaultRootStiffnessProfile()});
    // The values fill PresetValues in declaration order: bend 0.8, twist 0.7, damping 0.25,
    // inertia 0.8.
    if (name == "fur")
        return presetJson({0.8, 0.7, 0.25, 0.8, furProfile()});
    throw std::invalid_argument("no Simulate preset '" + name + "' (default, fur)");
}

} // namespace velloran
