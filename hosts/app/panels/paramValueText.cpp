/*
 * Joins a number with its unit suffix; the caller must already have applied the format's scale,
 * which is not used here.
 */
#include "app/panels/paramValueText.h"

#include "app/panels/paramValueFormat.h"
#include "app/ui/NumberText.h"

#include <cmath>

namespace velloran::app {

QString paramValueText(const ValueFormat& format, bool integer, double displayed) {
    const QString number = integer ? QString::number(std::lround(displayed))
                                   : trimmedNumber(displayed, format.decimals);
    return number + format.suffix;
}

} // namespace velloran::app
