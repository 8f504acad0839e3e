/*
 * Turns the incoming attributes of a channel-flow entry into list items, keeping the array's order
 * and any duplicates.
 */
#include "app/panels/attributeChoices.h"

#include "app/panels/detail/jsonFields.h"

#include <QCoreApplication>

namespace velloran::app {

std::vector<AttributeChoice> attributeChoices(const nlohmann::json& flowEntry) {
    std::vector<AttributeChoice> choices;
    const nlohmann::json* incoming = detail::jsonField(flowEntry, "incoming");
    // A missing field and one of another type both give an empty list.
    if (!incoming || !incoming->is_array())
        return choices;
    for (const nlohmann::json& entry : *incoming) {
        const QString name = QString::fromStdString(detail::textField(entry, "name"));
        const QString node = QString::fromStdString(detail::textField(entry, "node"));
        // "width" written by "Noise" shows as "width (from Noise)", while the pick still commits
        // "width".
        const QString text =
            node.isEmpty()
                ? name
                : QCoreApplication::translate("velloran::app::ParamPanel", "%1 (from %2)")
                      .arg(name, node);
        choices.push_back({text, name});
    }
    return choices;
}

} // namespace velloran::app
