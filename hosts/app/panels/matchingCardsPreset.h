#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace velloran::app {

// Whether a node's value stands for the whole number: a JSON integer equal to it, or a finite
// float inside the 64-bit range whose truncation toward zero equals it.
bool holdsWholeNumber(const nlohmann::json& value, std::int64_t number);

// The index in `cardsPresets` of the first preset whose cardsPerClump, layers, segments,
// variations and flyawayCards the node holds (its values read through `paramValue`), else
// the number of presets.
std::size_t
matchingCardsPreset(const std::function<nlohmann::json(const std::string&)>& paramValue);

} // namespace velloran::app
