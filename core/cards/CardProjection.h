#pragma once

#include "cards/CardSpine.h"
#include "strands/CardMesh.h"

namespace velloran {

// Where a point lies relative to a card: across (u, offset), along (v) and above it (depth), with
// the card's frame and width at the nearest place of its spine.
struct CardProjection {
    float u = 0.0f;         // offset / cardWidth + 0.5
    float v = 0.0f;         // 0 at the first spine point, 1 at the last, beyond them outside
    float depth = 0.0f;     // signed distance from the card's face (a folded card's half)
    float offset = 0.0f;    // signed distance from the spine along the flat side direction
    float width = 1.0f;     // the card's full width there, at least 1e-9
    float cardWidth = 1.0f; // cardWidth of the card
    Vec3f side;             // tilted toward the half's face on a folded card
    Vec3f normal;
    Vec3f tangent; // of the spine segment found
};

// The side and normal of the half of a folded card a point lies over.
struct FoldedFrame {
    Vec3f side;
    Vec3f normal;
};

// The frame of a folded card's half at a point of segment `segment` blended by `weight`: the
// positive half when offset >= foldOffset, else the negative one, tilted by its fold slope.
FoldedFrame foldedFrame(const CardSpine& spine, float foldOffset, float offset, int segment,
                        float weight, const Vec3f& side, const Vec3f& normal);

// Projects a point onto the card's spine (cardSpine). segmentHint: negative for none; else the
// search looks at the seven segments around it first and widens to the whole spine only when the
// best lies on that window's border. On return it holds the segment found, a valid segment even
// for a point that is not finite. Requires a spine of two points or more with sides, normals and
// widths for each; with fewer the default projection is returned and the hint set to -1.
CardProjection projectOntoCard(const CardMesh::Card& card, const Vec3f& point, int& segmentHint);

// The distance of a point from the card's bowed surface, also counting how far it lies beyond an
// edge or an end. spineLength is the polyline length of cardSpine(card).points; segmentHint as
// for projectOntoCard.
float distanceTo(const CardMesh::Card& card, float spineLength, const Vec3f& point,
                 int& segmentHint);

} // namespace velloran
