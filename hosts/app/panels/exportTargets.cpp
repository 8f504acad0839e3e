/*
 * Holds the export panel's fixed table of targets and converts between a target's key and its
 * position in that table. The array is built on the first call and then shared by reference, and
 * both lookups read that same array, so a key's index and an index's key agree. Labels and
 * descriptions are only marked for translation here, so code that shows them has to translate them
 * itself.
 */
#include "app/panels/exportTargets.h"

#include "app/panels/ExportPanel.h"

#include <QtGlobal>

namespace velloran::app {

const std::array<ExportTarget, 6>& exportTargets() {
    // The order matters: cardsExportTarget (3) and mapsExportTarget (5) in the header are
    // positions in this array, so inserting or moving an entry means changing them too. Three
    // entries share the extension abc, so only the key identifies a target.
    static const std::array<ExportTarget, 6> targets{{
        {"alembic", QT_TRANSLATE_NOOP("velloran::app::ExportPanel", "Alembic curves"), "abc",
         QT_TRANSLATE_NOOP("velloran::app::ExportPanel",
                           "Every strand as Alembic curves with its ID, channels, color and root "
                           "UV: Maya, Houdini, Blender, Katana and any renderer read it.")},
        {"usd", QT_TRANSLATE_NOOP("velloran::app::ExportPanel", "USD curves"), "usda",
         QT_TRANSLATE_NOOP("velloran::app::ExportPanel",
                           "BasisCurves in a text layer with the same primvars; usdview, Maya, "
                           "Houdini and Solaris open it.")},
        {"unreal", QT_TRANSLATE_NOOP("velloran::app::ExportPanel", "Unreal groom"), "abc",
         QT_TRANSLATE_NOOP("velloran::app::ExportPanel",
                           "Unreal Engine's groom importer: the strands with the primary guides "
                           "it simulates, each groom group its own object with groom_* "
                           "attributes. Import as a Groom.")},
        {"cards", QT_TRANSLATE_NOOP("velloran::app::ExportPanel", "Cards (glTF)"), "glb",
         QT_TRANSLATE_NOOP("velloran::app::ExportPanel",
                           "Hair cards baked at this frame as glTF with the maps embedded (base "
                           "color and coverage, occlusion), plus the hair cap. Unreal, Unity, "
                           "Blender and Godot import it; FBX is not written (the Maya host "
                           "writes FBX through Maya).")},
        {"unity", QT_TRANSLATE_NOOP("velloran::app::ExportPanel", "Unity strands"), "abc",
         QT_TRANSLATE_NOOP("velloran::app::ExportPanel",
                           "Alembic curves for Unity's hair package: root UVs per point, every "
                           "root width positive, resampled to a fixed point count, by strand "
                           "group.")},
        {"maps", QT_TRANSLATE_NOOP("velloran::app::ExportPanel", "Card maps"), "",
         QT_TRANSLATE_NOOP("velloran::app::ExportPanel",
                           "The cards' maps as an engine wants them, in one click: pick a preset "
                           "(Unreal, Unity HDRP, every map on its own, your own packing under "
                           "Advanced), the size and format. The output is <folder>/<name>.")},
    }};
    return targets;
}

// The match is exact and case-sensitive: "cards" gives true and index 3, "Cards" gives false. On a
// miss *index keeps its old value, so test the result before reading it.
bool isExportFormat(const QString& key, int* index) {
    const auto& targets = exportTargets();
    for (int i = 0; i < int(targets.size()); ++i) {
        if (key == QLatin1String(targets[i].key)) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

QString exportFormatKey(int index) {
    // An index outside 0..5, such as -1, gives a null string instead of reading past the array.
    if (index < 0 || index >= int(exportTargets().size()))
        return {};
    return QString::fromLatin1(exportTargets()[index].key);
}

} // namespace velloran::app
