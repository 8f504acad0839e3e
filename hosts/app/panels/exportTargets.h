#pragma once

#include <array>

namespace velloran::app {

// One target of the export panel. The label and description are untranslated texts of the
// velloran::app::ExportPanel context; the extension is empty for the maps, whose output is a
// folder and base name.
struct ExportTarget {
    const char* key;
    const char* label;
    const char* extension;
    const char* description;
};

inline constexpr int cardsExportTarget = 3;
inline constexpr int mapsExportTarget = 5;

// The six targets in button order: alembic, usd, unreal, cards, unity, maps.
const std::array<ExportTarget, 6>& exportTargets();

} // namespace velloran::app
