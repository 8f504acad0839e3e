#pragma once

#include "mesh/MeshDistanceField.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// The eight corner words of one field cell and what has been decoded of them so far: the
// extremes always, the rest as a decision first needs it (the flags tell which arrays hold
// values).
struct FieldCellCorners {
    uint64_t words[8];
    float lowestSigned = 0.0f;
    float lowestUnsigned = 0.0f;
    float highestUnsigned = 0.0f;
    bool signedDecoded = false;
    bool anySignedInfinite = false;
    // Some corner's distance differs from corner 0's by more than 1.5 times their spacing.
    bool signedSpreadTooWide = false;
    bool unsignedDecoded = false;
    bool normalsDecoded = false;
    float normalsCheckedAt = 0.0f; // the squared cosine of the last agreement check, 0 for none
    bool normalsAgree = false;
    float d[8];
    float u[8];
    Vec3f n[8];
};

// One march's memory of the last block and cell its queries met in one field: the next query in
// the same block skips the block lookup, and one in the same cell (a retry after a push, a point
// just behind the last) loads and decodes nothing again. Sample words never change once
// computed, so what is remembered holds for the field's life. Serves one thread.
struct FieldCellMemo {
    uint64_t fieldId = 0; // 0: remembers nothing
    int32_t bx = 0, by = 0, bz = 0;
    const MeshDistanceField::Tile* tile = nullptr;
    const MeshDistanceField::Block* block = nullptr; // null until the block was needed
    int32_t s0 = -1;                                 // the decoded cell in `block`, -1 for none
    FieldCellCorners corners;
};

} // namespace velloran
