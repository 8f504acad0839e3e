/*
 * Looks up the parameter's entry in the HairColor description once and captures the resulting
 * format by value, so the returned function needs no further lookup and holds no reference to the
 * description.
 */
#include "app/overlay/hairColorFormat.h"

#include "app/overlay/hairColorDescription.h"
#include "app/panels/paramValueFormat.h"
#include "app/ui/NumberText.h"

#include <nlohmann/json.hpp>

namespace velloran::app {

std::function<QString(double)> hairColorFormat(const std::string& param) {
    ValueFormat format = paramValueFormat(std::string(), false, 2);
    const nlohmann::json& description = hairColorDescription();
    const auto params = description.find("params");
    // The empty object of an unregistered HairColor has no "params", so the 2-decimal format above
    // stands.
    if (params != description.end() && params->is_array()) {
        for (const nlohmann::json& spec : *params) {
            if (!spec.is_object() || spec.value("name", std::string()) != param)
                continue;
            std::string unit = spec.value("unit", std::string());
            // A fraction of one reads better as 0.25 than as 25 % beside its 0..1 track.
            if (unit == "fraction")
                unit.clear();
            format = paramValueFormat(unit, false, spec.value("decimals", -1));
            break;
        }
    }
    return [format](double value) { return trimmedNumber(value, format.decimals) + format.suffix; };
}

} // namespace velloran::app
