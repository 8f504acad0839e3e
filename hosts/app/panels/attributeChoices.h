#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace velloran::app {

// One item of the attribute-name box of a reading node.
struct AttributeChoice {
    // What the box lists: the name, with " (from <node>)" when a node writes it last.
    QString text;
    // The bare name a pick commits.
    QString name;
};

// The attributes reaching a node, in the order of its channel-flow entry's "incoming" array;
// none without the array.
std::vector<AttributeChoice> attributeChoices(const nlohmann::json& flowEntry);

} // namespace velloran::app
