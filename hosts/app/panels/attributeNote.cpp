/*
 * Words the notes under an attribute-name editor by matching a node's channel-flow entries against
 * one parameter. Both functions read their array through flowArray, so an absent or malformed one
 * yields no note. The write note gathers all its matches, the read note keeps one.
 */
#include "app/panels/attributeNote.h"

#include "app/panels/detail/jsonFields.h"

#include <QCoreApplication>
#include <QStringList>

namespace velloran::app {

namespace {

const nlohmann::json& flowArray(const nlohmann::json& flowEntry, const char* key) {
    // Static because the function returns a reference: the empty array has to outlive the call.
    static const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json* array = detail::jsonField(flowEntry, key);
    return array && array->is_array() ? *array : none;
}

} // namespace

AttributeNote attributeWriteNote(const nlohmann::json& flowEntry, const std::string& param) {
    QStringList replaced;
    // Two matching entries, "width" from "Noise" and "length" from "Cut", give "⚠ overwrites width
    // from Noise, length from Cut".
    for (const nlohmann::json& entry : flowArray(flowEntry, "overwrites"))
        if (detail::textField(entry, "param") == param)
            replaced.push_back(
                QCoreApplication::translate("velloran::app::ParamPanel", "%1 from %2")
                    .arg(QString::fromStdString(detail::textField(entry, "name")),
                         QString::fromStdString(detail::textField(entry, "node"))));
    if (replaced.isEmpty())
        return {};
    return {QCoreApplication::translate("velloran::app::ParamPanel", "⚠ overwrites %1")
                .arg(replaced.join(QStringLiteral(", "))),
            true};
}

AttributeNote attributeReadNote(const nlohmann::json& flowEntry, const std::string& param) {
    AttributeNote note;
    for (const nlohmann::json& entry : flowArray(flowEntry, "reads")) {
        // An attribute that reaches the node needs no note, so entries with that flag set are
        // passed over like those of other parameters.
        if (detail::textField(entry, "param") != param || detail::flagField(entry, "reaches"))
            continue;
        const QString name = QString::fromStdString(detail::textField(entry, "name"));
        // Assigned, not appended, so a later match replaces an earlier one.
        note.text =
            detail::flagField(entry, "optional")
                ? QCoreApplication::translate("velloran::app::ParamPanel",
                                              "ⓘ no node upstream writes %1: none applies")
                      .arg(name)
                : QCoreApplication::translate("velloran::app::ParamPanel",
                                              "ⓘ no node upstream writes %1: this node ignores it")
                      .arg(name);
    }
    return note;
}

} // namespace velloran::app
