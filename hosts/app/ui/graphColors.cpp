/*
 * Looks up the node graph's colours in the current theme and falls back where it has none. Most
 * functions read one key of the "graph" section, while categories and port types first go through
 * a fixed table that turns the caller's name into the theme's key. Nothing is kept between calls.
 */
#include "app/ui/graphColors.h"

#include "app/ui/detail/themeMember.h"
#include "app/ui/detail/validOr.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"

#include <array>
#include <string_view>

namespace velloran::app::theme {
namespace {

QColor graphKey(std::string_view key) { return sectionColor(ThemeSection::graph, key); }

// The fallback is an argument, so a caller such as graphError works out red() even when the theme
// has the key.
QColor graphKeyOr(std::string_view key, const QColor& fallback) {
    return detail::validOr(graphKey(key), fallback);
}

// The id is what callers pass and the themeKey what the theme file uses; they can differ by more
// than case, as "field" and "Fields & Curves" do.
struct NodeCategory {
    std::string_view id;
    std::string_view themeKey;
    QRgb builtIn;
};

// The size is part of the type, so a new row needs a new count.
constexpr std::array<NodeCategory, 14> nodeCategories{{
    {"source", "Sources", qRgb(72, 190, 170)},
    {"grow", "Grow", qRgb(79, 209, 197)},
    {"shape", "Shape", qRgb(90, 150, 240)},
    {"deform", "Deform", qRgb(110, 170, 250)},
    {"collide", "Collide", qRgb(100, 180, 200)},
    {"look", "Look", qRgb(170, 120, 240)},
    {"motion", "Motion", qRgb(120, 200, 255)},
    {"feathers", "Feathers", qRgb(226, 186, 90)},
    {"color", "Color", qRgb(255, 122, 182)},
    {"convert", "Convert", qRgb(240, 140, 95)},
    {"field", "Fields & Curves", qRgb(214, 122, 214)},
    {"utility", "Utility", qRgb(140, 148, 158)},
    {"games", "Games", qRgb(90, 200, 230)},
    {"output", "Output", qRgb(255, 255, 255)},
}};
// The index of the "utility" row, counted from 0; it has to move with that row.
constexpr std::size_t utilityCategory = 11;

struct PortKey {
    std::string_view lowerName;
    std::string_view themeKey;
};

constexpr std::array<PortKey, 6> portKeys{{
    {"strands", "Strands"},
    {"guides", "Guides"},
    {"mesh", "Mesh"},
    {"field", "Field"},
    {"curve", "Curve"},
    {"value", "Value"},
}};

// Folds only the first text, so the second must already be lower case: "MESH" matches "mesh".
// Bytes outside A to Z are compared as they are, whatever the locale.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lower[i])
            return false;
    }
    return true;
}

} // namespace

QColor graphColor(const char* key, const QColor& fallback) { return graphKeyOr(key, fallback); }
QColor graphDriven() { return graphKeyOr("driven", purple()); }
QColor graphError() { return graphKeyOr("error", red()); }
QColor graphNote() { return graphKeyOr("note", textMuted()); }
QColor graphReads() { return graphKeyOr("reads", blue()); }
QColor graphWarning() { return graphKeyOr("warning", yellow()); }
QColor graphWrites() { return graphKeyOr("writes", QColor(240, 160, 80)); }
QColor nodeBody() { return graphKey("node"); }
QColor nodeBorder() { return graphKey("nodeBorder"); }
QColor nodeSelected() { return graphKeyOr("selected", white()); }

double nodeCornerRadius() { return value("graph", "cornerRadius", 14.0); }

// A missing section, a missing key, a value that is not a string and any other word all give
// false. The is_string test must come first, as get_ref throws on another type.
bool tintedHeaders() {
    const nlohmann::json* graph = detail::themeMember(currentThemeJson(), "graph");
    const nlohmann::json* style = graph ? detail::themeMember(*graph, "headerStyle") : nullptr;
    return style && style->is_string() && style->get_ref<const std::string&>() == "tinted";
}

QColor nodeCategoryColor(const std::string& category) {
    // The last row of that id (ids are unique), else "utility".
    const NodeCategory* chosen = &nodeCategories[utilityCategory];
    for (auto row = nodeCategories.rbegin(); row != nodeCategories.rend(); ++row)
        if (detail::equalKeys(row->id, category)) {
            chosen = &*row;
            break;
        }
    // "grow" reads the key "Grow" and, without a valid colour there, gives the row's (79, 209,
    // 197).
    const QColor themed = sectionColor(ThemeSection::graphCategories, chosen->themeKey);
    return themed.isValid() ? themed : QColor::fromRgb(chosen->builtIn);
}

// "Curve" finds its row and reads "Curve", while "curves" matches no row and keeps the starting
// key "Curves".
QColor portColor(const std::string& portType) {
    std::string_view key = "Curves";
    for (const PortKey& port : portKeys)
        if (equalsIgnoringAsciiCase(portType, port.lowerName)) {
            key = port.themeKey;
            break;
        }
    return sectionColor(ThemeSection::graphPorts, key);
}

} // namespace velloran::app::theme
