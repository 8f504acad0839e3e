#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran::app {

// The note under an attribute-name editor, from the node's channel-flow entry.
struct AttributeNote {
    // Empty: no note.
    QString text;
    // Shown in the warning colour rather than the note colour.
    bool warning = false;
};

// For a parameter naming an attribute the node writes: "⚠ overwrites " and each attribute of
// its "overwrites" entries as "<name> from <node>", joined by ", "; a warning.
AttributeNote attributeWriteNote(const nlohmann::json& flowEntry, const std::string& param);

// For a parameter naming an attribute the node reads that no node upstream writes: "ⓘ no node
// upstream writes <name>" and ": none applies" (optional) or ": this node ignores it"; the last
// such "reads" entry of the parameter counts.
AttributeNote attributeReadNote(const nlohmann::json& flowEntry, const std::string& param);

} // namespace velloran::app
