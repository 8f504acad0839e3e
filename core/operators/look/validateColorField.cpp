/*
 * Forwards validation to the field bound to a colour; a plain colour passes unchecked.
 */
#include "operators/look/validateColorField.h"

#include "fields/ColorField.h"
#include "graph/FieldValue.h"

namespace velloran {

void validateColorField(const ColorField& color, const StrandSet& strands) {
    if (color.field)
        color.field->validate(strands);
}

} // namespace velloran
