#pragma once

#include <string>
#include <vector>

namespace velloran {

// A named set of Simulate parameter values offered to the user.
struct SimulatePreset {
    std::string name;
    std::string label;
    std::string description;
};

// "default" and "fur", in that order.
const std::vector<SimulatePreset>& simulatePresets();

// The preset's nine parameter values as a compact JSON object, members in name order. Throws
// std::invalid_argument "no Simulate preset '<name>' (default, fur)" for any other name (letter
// case counts).
std::string simulatePreset(const std::string& name);

} // namespace velloran
