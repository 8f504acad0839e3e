#pragma once

#include "graph/unitScale.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace velloran {

// Fitting a preset made on one scalp size to another. A node "type" of another kind than text
// fails with the JSON library's type error.

// Scales each value of the preset's "controls" by the factor of the unit of what the control
// drives: the first binding whose unit has a factor fits it (nodes in order, Expression
// variables before "paramControls", a Compound before its definition), at most once. Numbers
// (and the numbers of an array) become floating-point products; other values stay.
void fitControls(nlohmann::ordered_json& preset, const UnitFactors& factors);

// The preset without its "size", its nodes and controls scaled by target / size when both are
// above 0 and the ratio differs from 1 by at least 1e-6.
nlohmann::ordered_json fitPresetToScalp(nlohmann::ordered_json preset,
                                        std::optional<double> targetSize);

// fitPresetToScalp of the preset text, as compact JSON. Throws std::runtime_error "the preset is
// not a JSON object" for a text that is not one.
std::string fitPresetText(const std::string& presetText, std::optional<double> targetSize);

} // namespace velloran
