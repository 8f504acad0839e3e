/*
 * Answers theme lookups from one cached, merged document. mergedTheme compares the cache's
 * revision with the current one on each call and reloads after a change, replacing the document
 * and its section indexes together. Colour lookups end in resolveIn, which follows names until it
 * meets a "#" literal. References into the cache are good only until the next reload, and no lock
 * guards it, so reads belong on one thread.
 */
#include "app/ui/themeLookup.h"

#include "app/ui/detail/SectionIndex.h"
#include "app/ui/detail/themeMember.h"
#include "app/ui/detail/themeRevision.h"
#include "app/ui/themeChoice.h"
#include "app/ui/themeFiles.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace velloran::app::theme {
namespace {

using detail::SectionIndex;
using detail::themeMember;

// A name found at this depth is not followed.
constexpr int deepestColorName = 4;

// The object at key of an object, or null.
const nlohmann::json* childObject(const nlohmann::json* parent, std::string_view key) {
    // A null parent gives null, so calls can be chained without a test at each step.
    const nlohmann::json* child = parent ? themeMember(*parent, key) : nullptr;
    return child && child->is_object() ? child : nullptr;
}

// The current theme's merged document with what every accessor reads first: its sections (empty
// when missing or not objects) and the glass flag.
struct MergedTheme {
    nlohmann::json document;
    std::uint64_t revision = 0;
    // One entry for each ThemeSection value, in the enum's order, because sectionOf uses the
    // enum's number as the index. A new section needs its place in both.
    std::array<SectionIndex, 6> sections;
    bool glass = true;

    void load() {
        // The document is replaced first, as the indexes below are built from pointers into it.
        document = loadThemeJson(currentTheme(), 0);
        revision = detail::themeRevision();
        const nlohmann::json* graph = childObject(&document, "graph");
        sections = {SectionIndex(childObject(&document, "palette")),
                    SectionIndex(childObject(&document, "ui")),
                    SectionIndex(graph),
                    SectionIndex(childObject(graph, "categories")),
                    SectionIndex(childObject(graph, "ports")),
                    SectionIndex(childObject(&document, "icons"))};
        const nlohmann::json* flag = sections[1].find("glass");
        // Only a boolean false turns glass off; a missing flag, a number or a string leaves it on.
        glass = !(flag && flag->is_boolean()) || flag->get<bool>();
    }
};

const MergedTheme& mergedTheme() {
    static MergedTheme cache;
    // Null marks a cache that was never loaded: loadThemeJson gives an object even when the file
    // is missing.
    if (cache.document.is_null() || cache.revision != detail::themeRevision())
        cache.load();
    return cache;
}

const SectionIndex& sectionOf(const MergedTheme& theme, ThemeSection which) {
    return theme.sections[static_cast<std::size_t>(which)];
}

QColor resolveIn(const MergedTheme& theme, std::string_view text, int depth) {
    if (!text.empty() && text.front() == '#')
        return QColor::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
    // Literals are tested before the depth, so names at depths 0 to 3 may still end in a "#"
    // colour at depth 4. A name that refers to itself stops here as an invalid colour.
    if (depth >= deepestColorName)
        return QColor();
    // The palette wins when both sections hold the name. An entry that is not a string is passed
    // over, so "ui" may still answer.
    for (const ThemeSection lookedIn : {ThemeSection::palette, ThemeSection::ui}) {
        const nlohmann::json* named = sectionOf(theme, lookedIn).find(text);
        if (named && named->is_string())
            return resolveIn(theme, named->get_ref<const std::string&>(), depth + 1);
    }
    return QColor();
}

// The colour of a member's string; invalid when there is none.
QColor colorOf(const MergedTheme& theme, const nlohmann::json* colour) {
    if (!colour || !colour->is_string())
        return QColor();
    return resolveIn(theme, colour->get_ref<const std::string&>(), 0);
}

} // namespace

const nlohmann::json& currentThemeJson() { return mergedTheme().document; }

QColor resolveColor(std::string_view text, int depth) {
    return resolveIn(mergedTheme(), text, depth);
}

QColor themedColor(std::initializer_list<std::string_view> path, std::string_view key) {
    const MergedTheme& theme = mergedTheme();
    const nlohmann::json* node = &theme.document;
    // Once a section is missing, node stays null through the rest of the path.
    for (const std::string_view name : path)
        node = childObject(node, name);
    return colorOf(theme, node ? themeMember(*node, key) : nullptr);
}

QColor uiColor(std::string_view key) { return sectionColor(ThemeSection::ui, key); }

QColor sectionColor(ThemeSection which, std::string_view key) {
    const MergedTheme& theme = mergedTheme();
    return colorOf(theme, sectionOf(theme, which).find(key));
}

template <typename T>
T value(std::string_view sectionName, std::string_view key, T fallback) {
    const nlohmann::json* object = childObject(&currentThemeJson(), sectionName);
    const nlohmann::json* found = object ? themeMember(*object, key) : nullptr;
    if (!found)
        return fallback;
    if constexpr (std::is_same_v<T, bool>)
        return found->is_boolean() ? found->get<bool>() : fallback;
    else
        return found->is_number() ? found->get<double>() : fallback;
}

// The template's body is visible only in this source file, so a further type needs its own line
// here, or its callers will not link.
template double value<double>(std::string_view, std::string_view, double);
template bool value<bool>(std::string_view, std::string_view, bool);

bool glass() { return mergedTheme().glass; }

} // namespace velloran::app::theme
