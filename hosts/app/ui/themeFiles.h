#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace velloran::app::theme {

// The theme file "<themeFolder>/<name>.json" parsed; an empty object when it is missing,
// unparsable or not an object.
nlohmann::json readThemeFile(const QString& name);

// The file merged over its ancestors: the parent is the string "extends" (empty: none), else
// "playful" for every theme but playful. The file loaded at depth 5 is used without a parent.
nlohmann::json loadThemeJson(const QString& name, int depth);

// Deep merge: objects merge key by key, anything else (arrays and nulls too) replaces the base
// value; keys only in the base stay.
void mergeJson(nlohmann::json& base, const nlohmann::json& over);

} // namespace velloran::app::theme
