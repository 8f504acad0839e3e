/*
 * Picks the lists that describe a card and derives its width from them, so that callers need not
 * know whether spine or rows are in use.
 */
#include "cards/CardSpine.h"

namespace velloran {

CardSpine cardSpine(const CardMesh::Card& card) {
    if (card.spinePoints.size() >= 2)
        return {card.spinePoints,
                card.spineSides,
                card.spineNormals,
                card.spineWidths,
                card.spineFoldSlopesPositive,
                card.spineFoldSlopesNegative};
    return {card.rowPoints,
            card.rowSides,
            card.rowNormals,
            card.rowWidths,
            card.rowFoldSlopesPositive,
            card.rowFoldSlopesNegative};
}

float cardWidth(const CardMesh::Card& card) {
    if (card.widthOverride > 0.0f)
        return card.widthOverride;
    float widest = 0.0f;
    // Starting from 0, the comparison passes over negative and NaN widths.
    for (float w : cardSpine(card).widths)
        if (w > widest)
            widest = w;
    return widest > 1e-9f ? widest : 1e-9f;
}

} // namespace velloran
