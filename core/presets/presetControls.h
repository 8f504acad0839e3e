#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace velloran {

// Preset control values ("ctl_" + a control's name in a preset's "controls") bound into graphs.
// A node "type" or a Control's "name" of another kind than text fails with the JSON library's
// type error.

// The first member of the controls object keyed "ctl_" + name, or null.
const nlohmann::ordered_json* findPresetControl(const nlohmann::ordered_json& controls,
                                                const std::string& name);

// Writes the controls' values into one node: a Control node's "value" and "default" (the
// default is what it evaluates; a Control without params gains them), the "value" of an
// Expression variable naming a control (numbers only; "variables" rewritten compact only when
// something changed), and each "paramControls" param whose control holds a value of its shape
// (an array of three for a vector entry, else a number or a boolean).
void bindPresetControls(nlohmann::ordered_json& node, const nlohmann::ordered_json& controls);

// The graph text with the controls text's values bound into every node (Compound definitions
// included), as compact JSON; a controls text that is empty, no JSON or no object binds nothing.
// Throws std::runtime_error "the preset is not a JSON object" for a graph text that is not one.
std::string applyPresetControlsToGraph(const std::string& graphText,
                                       const std::string& controlsText);

// The preset's "controls" object fitted to the target scalp size, as compact JSON; "{}" when it
// has none. Throws as applyPresetControlsToGraph does for the preset text.
std::string readPresetControls(const std::string& presetText, std::optional<double> targetSize);

} // namespace velloran
