#pragma once

namespace velloran {

class ColorField;
class StrandSet;

// Checks the strands against what the field bound to the colour reads; nothing without one.
// Throws the field's GraphError.
void validateColorField(const ColorField& color, const StrandSet& strands);

} // namespace velloran
