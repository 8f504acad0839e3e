#pragma once

#include "guides/GuideTube.h"
#include "guides/ProfilePoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velloran {

struct Guide;
struct GuideSet;
class ScalpMesh;

// The tubes strands fill and each strand's place among them, built anew by every evaluation that
// fills tubes. One tube per usable guide (always empty, so tube and guide positions line up),
// then one per tube guide of the set's related guides.
struct TubeFill {
    std::vector<GuideTube> tubes;
    // Per tube: its guide's level (the higher wins where tubes overlap) and id.
    std::vector<int32_t> levels;
    std::vector<uint64_t> guideIds;
    // Per tube: the value written into "tubeId"; -1 for a tube that takes no strands.
    std::vector<float> tubeIds;
    // Per strand: the tube its root lies in (-1 none) and the root's place in its section.
    std::vector<int32_t> inside;
    std::vector<ProfilePoint> insideUv;
    // Per strand: the tube whose outline lies within the soft edge outside the root (-1 none),
    // the root's place in its section and how far the strand leans toward riding it (0 to 1).
    std::vector<int32_t> near;
    std::vector<ProfilePoint> nearUv;
    std::vector<float> nearWeight;
};

// The tube table: an empty tube per usable guide, then per related guide of the set the guide
// resampled to rowLength points swept with its tube (empty without one), turned toward the
// scalp normal at its root when `scalp` is given. Tubes are built in parallel.
std::unique_ptr<TubeFill> buildTubeFill(std::span<const Guide* const> usable,
                                        const GuideSet& guides, std::size_t rowLength, bool smooth,
                                        const ScalpMesh* scalp);

// A tube strands can be placed in: centre-line points and a root section of some size.
bool takesStrands(const GuideTube& tube);

} // namespace velloran
