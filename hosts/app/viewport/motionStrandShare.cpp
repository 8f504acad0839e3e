#include "app/viewport/motionStrandShare.h"

namespace velloran::app {
namespace {

// Past this the strands drawn are too few to tell the groom's shape in motion.
constexpr int maxHalvings = 4;

} // namespace

float motionStrandShare(uint64_t wholeSegments, double msPerSegment, float largest,
                        double budgetMs) {
    if (!(budgetMs > 0.0) || !(msPerSegment > 0.0))
        return largest;
    float share = largest;
    for (int halving = 0;
         halving<maxHalvings&& double(wholeSegments) * share * msPerSegment> budgetMs; ++halving)
        share *= 0.5f;
    return share;
}

} // namespace velloran::app
