#pragma once

#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/Operator.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <memory>

namespace velloran {

struct GuideSet;

namespace optest {

// A flat square scalp in z = 0 from (0, 0) to (side, side), cells x cells quads of two
// triangles each (normal +z), with corner UVs x / side, y / side unless told otherwise.
std::shared_ptr<const ScalpMesh> flatScalp(int cells, float side, bool uvs = true);

// The operator's output with the scalp on input 0 and the guides (may be null) on input 1.
std::shared_ptr<const StrandSet> scatterOn(Operator& op, std::shared_ptr<const ScalpMesh> scalp,
                                           std::shared_ptr<const GuideSet> guides = nullptr,
                                           EvalContext* context = nullptr);

// A density of `high` on even triangles and `low` on odd ones, bounded by `high`.
class TriangleParityField final : public FieldValue {
public:
    TriangleParityField(float high, float low) : high_(high), low_(low) {}
    float atRoot(const StrandRoot& root) const override {
        return root.face % 2 == 0 ? high_ : low_;
    }
    float atStrand(const StrandSet& strands, uint64_t strand) const override {
        return atRoot(strands.roots.get()[strand]);
    }
    float maxValue() const override { return high_; }
    bool readsStrands() const override { return false; }
    bool isStrandLocal() const override { return true; }

private:
    float high_;
    float low_;
};

} // namespace optest

} // namespace velloran
