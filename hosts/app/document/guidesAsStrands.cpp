/*
 * Copies guides into a strand set, skipping those too short to form even one segment between two
 * points.
 */
#include "app/document/guidesAsStrands.h"

#include "guides/GuideSet.h"

namespace velloran::app {

StrandSet guidesAsStrands(const GuideSet& guides) {
    StrandSet strands;
    for (const Guide& guide : guides.guides)
        if (guide.points.size() >= 2)
            strands.addStrand(guide.id, guide.points, {}, guide.root);
    return strands;
}

} // namespace velloran::app
