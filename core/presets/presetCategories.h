#pragma once

#include <string>
#include <vector>

namespace velloran {

// The fixed preset categories in menu order: "Hair", "Fur", "Feathers", "Scales", "Motion",
// "Techniques", "Games", "Add-ons".
const std::vector<std::string>& presetCategories();

} // namespace velloran
