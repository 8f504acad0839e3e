/*
 * Averages the distances of eight resampled strand points to a card, measuring the card's spine
 * length once and passing it to each distanceTo call.
 */
#include "cards/strandCardDistance.h"

#include "cards/CardProjection.h"
#include "cards/CardSpine.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <array>

namespace velloran {

float strandCardDistance(const StrandSet& strands, uint64_t strand, const CardMesh::Card& card) {
    std::array<Vec3f, 8> samples{};
    resamplePolylineInto(strands.strandPoints(strand), strands.strandPointCount(strand),
                         samples.data(), samples.size(), 1.0f);
    const CardSpine spine = cardSpine(card);
    const float spineLength = polylineLength(spine.points.data(), spine.points.size());
    int hint = -1;
    float sum = 0.0f;
    for (const Vec3f& p : samples)
        sum += distanceTo(card, spineLength, p, hint);
    // The factor is 1/8 and has to change together with the size of samples.
    return sum * 0.125f;
}

} // namespace velloran
