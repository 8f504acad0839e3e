#pragma once

#include <QColor>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string_view>

namespace velloran::app::theme {

// The current theme merged over its ancestors, built on the first read after the theme (or the
// theme folder) changed and kept until the next change.
const nlohmann::json& currentThemeJson();

// A "#" literal (invalid when malformed), else a name looked up in "palette" and then "ui" of
// the current theme and resolved one level deeper. A name that hits a section is final, even
// when invalid; names reached at depth 4 are not followed, so a chain holds four names at most.
QColor resolveColor(std::string_view text, int depth = 0);

// The colour at path.key of the current theme, such as {"graph", "ports"}, "Mesh"; invalid when
// a section or the key is missing or not of the right kind.
QColor themedColor(std::initializer_list<std::string_view> path, std::string_view key);
// The colour of "ui".key.
QColor uiColor(std::string_view key);

// The sections the accessors read colours from, found once for each merged document.
enum class ThemeSection { palette, ui, graph, graphCategories, graphPorts, icons };

// themedColor of the section's path ("graph"."categories" for graphCategories) and the key.
QColor sectionColor(ThemeSection section, std::string_view key);

// The number or boolean at section.key of the current theme, else the default (instantiated for
// double and bool).
template <typename T>
T value(std::string_view section, std::string_view key, T fallback);

// Whether panels float as glass over the view ("ui"."glass", true unless a theme says false),
// read once for each merged document.
bool glass();

} // namespace velloran::app::theme
