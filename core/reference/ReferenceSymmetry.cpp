/*
 * Translates symmetry words to enum values and back, and builds the mirror that tracing works
 * with. Several words may parse to one value while naming returns a single word per value, so
 * "worldX" comes back as "x".
 */
#include "reference/ReferenceSymmetry.h"

#include <stdexcept>

namespace velloran {

ReferenceSymmetry parseReferenceSymmetry(const std::string& text) {
    if (text == "none" || text == "off")
        return ReferenceSymmetry::none;
    if (text == "x" || text == "worldX" || text == "world")
        return ReferenceSymmetry::x;
    if (text == "topology")
        return ReferenceSymmetry::topology;
    if (text == "auto")
        return ReferenceSymmetry::automatic;
    throw std::invalid_argument("symmetry is none, x, topology or auto, not '" + text + "'");
}

const char* referenceSymmetryName(ReferenceSymmetry symmetry) {
    switch (symmetry) {
    case ReferenceSymmetry::none:
        return "none";
    case ReferenceSymmetry::x:
        return "x";
    case ReferenceSymmetry::topology:
        return "topology";
    // automatic shares this branch with integers cast from outside the enum, so the returned
    // pointer is never null.
    default:
        return "auto";
    }
}

Symmetry referenceTracerSymmetry(ReferenceSymmetry symmetry, float mirrorOffset,
                                 const ScalpMesh& scalp) {
    switch (symmetry) {
    case ReferenceSymmetry::x:
        return makeSymmetry(0, mirrorOffset, false, &scalp);
    case ReferenceSymmetry::topology:
        return makeSymmetry(-1, 0.0f, true, &scalp);
    // automatic is not resolved here, so a caller that wants it to mirror must choose x or
    // topology before this call.
    default:
        return makeSymmetry(-1, 0.0f, false, &scalp);
    }
}

} // namespace velloran
