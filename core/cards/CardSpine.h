#pragma once

#include "strands/CardMesh.h"

#include <vector>

namespace velloran {

// A read-only view of the lists along which a card is described: its spine or its rows. sides,
// normals and widths hold one entry per point; the fold slope lists may be shorter (an index
// past their end reads 0). Valid while the card lives and is not changed.
struct CardSpine {
    const std::vector<Vec3f>& points;
    const std::vector<Vec3f>& sides;
    const std::vector<Vec3f>& normals;
    const std::vector<float>& widths;
    const std::vector<float>& foldSlopesPositive;
    const std::vector<float>& foldSlopesNegative;
};

// The spine lists when the card has at least two spine points, else the row lists.
CardSpine cardSpine(const CardMesh::Card& card);

// widthOverride when above 0, else the largest width of cardSpine (0 for none), at least 1e-9.
float cardWidth(const CardMesh::Card& card);

} // namespace velloran
