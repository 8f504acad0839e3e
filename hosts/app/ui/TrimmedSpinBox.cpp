/*
 * Writes a spin box's value through trimmedNumber with its current decimals.
 */
#include "app/ui/TrimmedSpinBox.h"

#include "app/ui/NumberText.h"

namespace velloran::app {

QString TrimmedSpinBox::textFromValue(double value) const {
    return trimmedNumber(value, decimals());
}

} // namespace velloran::app
