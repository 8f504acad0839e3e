/*
 * Parses graph text with exceptions off, so bad syntax yields a discarded value that ends as null
 * like other non-objects.
 */
#include "graph/parseGraphOrDefault.h"

#include "graph/defaultGraphText.h"
#include "graph/detail/isBlankText.h"

#include <nlohmann/json.hpp>

namespace velloran {

nlohmann::ordered_json parseGraphOrDefault(const std::string& text) {
    using Json = nlohmann::ordered_json;
    Json graph = Json::parse(detail::isBlankText(text) ? defaultGraphText() : text, nullptr, false);
    // Catches "{}", which is not blank and so parsed as itself.
    if (graph.is_object() && graph.empty())
        graph = Json::parse(defaultGraphText());
    return graph.is_object() ? graph : Json();
}

} // namespace velloran
