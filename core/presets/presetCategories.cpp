/*
 * Holds the category names in one static list, built on the first call and shared afterwards.
 */
#include "presets/presetCategories.h"

namespace velloran {

const std::vector<std::string>& presetCategories() {
    static const std::vector<std::string> categories = {
        "Hair", "Fur", "Feathers", "Scales", "Motion", "Techniques", "Games", "Add-ons"};
    return categories;
}

} // namespace velloran
