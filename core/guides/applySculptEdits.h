#pragma once

#include "guides/SculptEdits.h"
#include "strands/Vec3f.h"

#include <memory>
#include <vector>

namespace velloran {

struct Guide;
struct GuideSet;
class ScalpMesh;

// The guides with the edits applied at the strength: the input pointer itself when there are
// no guides, no edits, a strength of 0 or no guide with keys; else one copy in which each guide
// with keys is rebuilt by applySculptKeys. The scalp may be null.
std::shared_ptr<const GuideSet> applySculptEdits(const std::shared_ptr<const GuideSet>& guides,
                                                 const SculptEdits& edits, float strength,
                                                 const ScalpMesh* scalp);

// The guide's new points, as many as it had, rebuilt from its root: each segment's fed
// direction turned in its frame by the keys' bends at its mid-share times the strength, its
// length times max(0, 1 + strength (lengthScale - 1)). Unchanged for fewer than 2 points, no
// keys, strength 0 or no length.
std::vector<Vec3f> applySculptKeys(const Guide& guide, const std::vector<SculptKey>& keys,
                                   float strength, const ScalpMesh* scalp);

} // namespace velloran
