#pragma once

#include "graph/FieldValue.h"
#include "graph/ScalarField.h"

#include <memory>
#include <mutex>

namespace velloran {

struct GuideSet;
class ParamSet;
class ScalpMesh;

// A map (texture, colour set, guide layer or expression) as a field: every query goes to the
// parameter "map" resolved against the scalp and guides it keeps alive.
class MapFieldValue final : public FieldValue {
public:
    // Throws the ScalarField's GraphError when the map cannot be resolved.
    MapFieldValue(const ParamSet& params, std::shared_ptr<const ScalpMesh> scalp,
                  std::shared_ptr<const GuideSet> guides);

    float atRoot(const StrandRoot& root) const override { return field_.atRoot(root); }
    float atStrand(const StrandSet& strands, uint64_t strand) const override {
        return field_.atStrand(strands, strand);
    }
    // A texture or colour set's value is kept for the next ask on the thread at the same root.
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override;
    bool perPoint() const override { return field_.perPoint(); }
    float maxValue() const override { return field_.maxValue(); }
    void validate(const StrandSet& strands) const override;
    bool readsStrands() const override { return field_.readsStrands(); }
    bool isStrandLocal() const override { return field_.isStrandLocal(); }
    const ScalarField* scalarField() const override { return &field_; }

private:
    std::shared_ptr<const ScalpMesh> scalp_;
    std::shared_ptr<const GuideSet> guides_;
    // validate binds the strands' channels, so the owned field changes there alone: the value
    // is validated for the strands the next queries read (the last validate wins).
    mutable std::mutex validateMutex_;
    mutable ScalarField field_;
    // The value follows the root alone: a texture or colour set.
    bool readsRootAlone_ = false;
    // Unique in the process: keys the values kept per thread.
    uint64_t serial_;
};

} // namespace velloran
