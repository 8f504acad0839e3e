/*
 * Converts between scopes and their metadata texts through one table indexed by the enum's value.
 */
#include "exchange/alembic/GeometryScope.h"

namespace velloran::abc {

namespace {

// Must follow the order of GeometryScope's first five values; Unknown, value 5, falls past the
// end.
constexpr std::string_view scopeTexts[] = {"con", "uni", "var", "vtx", "fvr"};

} // namespace

std::string_view geometryScopeText(GeometryScope scope) {
    const auto i = static_cast<std::size_t>(scope);
    return i < std::size(scopeTexts) ? scopeTexts[i] : std::string_view();
}

GeometryScope geometryScopeFromText(std::string_view text) {
    if (text.empty())
        return GeometryScope::Constant;
    for (std::size_t i = 0; i < std::size(scopeTexts); ++i)
        if (scopeTexts[i] == text)
            return static_cast<GeometryScope>(i);
    return GeometryScope::Unknown;
}

} // namespace velloran::abc
