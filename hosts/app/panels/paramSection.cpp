/*
 * Assigns params to sections: the advanced flag outranks a group, and a group counts when named
 * groups are in use.
 */
#include "app/panels/paramSection.h"

#include "app/panels/detail/jsonFields.h"

#include <algorithm>

namespace velloran::app {

std::string paramSection(const nlohmann::json& param, bool namedGroups) {
    const std::string group = detail::textField(param, "group");
    if (detail::flagField(param, "advanced") || group == advancedSectionName)
        return advancedSectionName;
    return namedGroups ? group : std::string();
}

// Lists groups once, in order of first appearance, leaving out the unnamed and advanced sections.
// Groups "A", "B", "A" give A and B, enough for buildRows to use headers.
std::vector<std::string> namedParamGroups(const nlohmann::json& params) {
    std::vector<std::string> groups;
    if (!params.is_array())
        return groups;
    for (const nlohmann::json& param : params) {
        std::string section = paramSection(param, true);
        if (section.empty() || section == advancedSectionName ||
            std::find(groups.begin(), groups.end(), section) != groups.end())
            continue;
        groups.push_back(std::move(section));
    }
    return groups;
}

} // namespace velloran::app
