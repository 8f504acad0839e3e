#pragma once

#include <limits>

namespace velloran {

struct FieldCellMemo;

// Optional in/out record of the collision queries. Callers preset signedDistance = -inf and
// clearance = 0; the queries leave both untouched on the paths that return undecided early.
struct CollisionProbe {
    // When above 0: a point farther than this from its closest surface point, and farther than
    // twice its signed distance, lies beside the surface and is not pushed.
    float lateralLimit = 0.0f;
    // Finish undecided cases with an exact search from the field's triangle hints.
    bool exact = false;
    // Accept corner normals within about 25.8 degrees of each other instead of about 2.6.
    bool looseNormals = false;
    // Optional, the caller's: the last block and cell the field's queries met, shared by the
    // probes of one march so that a query in the same cell decodes nothing again.
    FieldCellMemo* cells = nullptr;
    // Out: the signed distance found or a lower bound of it; -inf when there is no bound.
    float signedDistance = -std::numeric_limits<float>::infinity();
    // Out: the unsigned distance found or a lower bound of it; 0 when there is no bound.
    float clearance = 0.0f;
};

} // namespace velloran
