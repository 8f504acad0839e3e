#include "session/RestScalpCache.h"

#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

namespace velloran {

namespace {

uint64_t signedValue(int64_t value) { return static_cast<uint64_t>(value); }

// What withPoints carries over besides the surface and colour sets: the pieces, the polygons
// and the subdivision and refinement records.
uint64_t structureKey(const ScalpMesh& scalp) {
    uint64_t h = hashCombine(scalp.piecesHash(), scalp.polygonsHash());
    for (const ScalpPiece& piece : scalp.pieces())
        h = hashString(h, piece.subdivisionSource);
    h = hashCombine(h, signedValue(scalp.subdivisionLevels()));
    h = hashString(h, scalp.subdivisionSource());
    h = hashCombine(h, signedValue(scalp.refinedLevel()));
    return hashCombine(h, scalp.planFaceCount());
}

// The cage of a refined scalp moves with each pose; only its topology and structure stay with
// the rest pose.
uint64_t restScalpKey(const ScalpMesh& scalp) {
    uint64_t key = hashCombine(scalp.restContentKey(), structureKey(scalp));
    if (const std::shared_ptr<const ScalpMesh>& cage = scalp.cage())
        key = hashCombine(hashCombine(key, cage->triangleHash()), structureKey(*cage));
    return key;
}

} // namespace

std::shared_ptr<const ScalpMesh> RestScalpCache::of(const std::shared_ptr<const ScalpMesh>& scalp) {
    if (!scalp || scalp->restPoints().empty())
        return scalp;
    const uint64_t key = restScalpKey(*scalp);
    if (!rest_ || key != key_) {
        rest_ = std::make_shared<const ScalpMesh>(scalp->withPoints(scalp->restPoints()));
        key_ = key;
    }
    return rest_;
}

} // namespace velloran
