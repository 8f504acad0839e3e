/*
 * Reads a node's stored x and y tolerantly, each on its own, so a "ui" of {"x": 5, "y": "a"} gives
 * (5, 0) and does not lose the good coordinate.
 */
#include "graph/detail/nodePosition.h"

#include <nlohmann/json.hpp>

namespace velloran::detail {

namespace {

double coordinate(const nlohmann::json& ui, const char* key) {
    const auto it = ui.find(key);
    return it != ui.end() && it->is_number() ? it->get<double>() : 0.0;
}

} // namespace

NodePosition nodePosition(const nlohmann::json& node) {
    if (!node.is_object())
        return {};
    const auto ui = node.find("ui");
    if (ui == node.end() || !ui->is_object())
        return {};
    return NodePosition{coordinate(*ui, "x"), coordinate(*ui, "y")};
}

} // namespace velloran::detail
