#pragma once

#include "guides/SculptEdits.h"

#include <cstdint>
#include <vector>

namespace velloran {

struct GuideSet;
class GuideHierarchy;
class ScalpMesh;

// Brings the edits up to the brushed guides: every fed guide whose brushed twin (same id and
// point count) differs in its root-relative shape from the fed guide under its stored keys by
// more than 1e-4 of its length gets new keys from deriveSculptKeys, or loses its entry when they
// change nothing. Returns those ids in fed order; untouched guides keep their keys exactly. The
// scalp may be null. Throws std::invalid_argument "the Sculpt node's strength is 0: raise it to
// sculpt" for |strength| below 0.001, changing nothing.
// `applied` (may be null) is what applySculptEdits gave for the fed guides under these very
// edits, strength and scalp, as a stroke starts from: its guide at a fed guide's position with
// the same id stands in for re-applying the stored keys, so a guide the brush did not reach
// costs one comparison instead of a rebuild. The result is the same as without it, and at any
// thread count: the compares and key derivations run on the pool, the edits change in fed order.
std::vector<uint64_t> recordSculptEdits(SculptEdits& edits, const GuideSet& fed,
                                        const GuideHierarchy& brushed, float strength,
                                        const ScalpMesh* scalp, const GuideSet* applied = nullptr);

} // namespace velloran
