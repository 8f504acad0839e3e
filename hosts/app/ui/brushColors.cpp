/*
 * Turns a brush group's number into a theme colour; outside glass themes brushColor hands groups 0
 * to 3 on to brushKindColor.
 */
#include "app/ui/brushColors.h"

#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"

namespace velloran::app::theme {

QColor brushKindColor(int group) {
    switch (group) {
    case 0:
        return sectionColor(ThemeSection::icons, "create");
    case 1:
        return sectionColor(ThemeSection::icons, "shape");
    case 2:
        return sectionColor(ThemeSection::icons, "trim");
    case 3:
        return sectionColor(ThemeSection::icons, "paint");
    case 4:
        return white();
    default:
        return blue();
    }
}

QColor brushColor(int group) {
    // Tested before glass(), so guides get the text colour in both kinds of theme.
    if (group == 4)
        return text();
    if (!glass())
        return group >= 0 && group < 4 ? brushKindColor(group) : blue();
    switch (group) {
    case 0:
        return emerald();
    case 2:
        return redLight();
    case 3:
        return yellow();
    // Group 1 ends here too, along with unknown numbers.
    default:
        return blueLight();
    }
}

} // namespace velloran::app::theme
