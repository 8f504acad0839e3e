#pragma once

#include "graph/FieldValue.h"

#include <memory>

namespace velloran {

class ScalpMesh;

// Smooth gradient noise over the scalp's rest pose, from min (noise 0) to max (noise 1).
class NoiseFieldValue final : public FieldValue {
public:
    // The scalp may be null: every root then reads the noise at the offset alone.
    NoiseFieldValue(std::shared_ptr<const ScalpMesh> scalp, float frequency, Vec3f offset,
                    uint64_t seed, int32_t octaves, float min, float max);

    float atRoot(const StrandRoot& root) const override;
    float atStrand(const StrandSet& strands, uint64_t strand) const override;
    // atStrand, kept for the next ask on the thread at the same root.
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override;
    float maxValue() const override { return max_ > min_ ? max_ : min_; }
    bool readsStrands() const override { return false; }
    bool isStrandLocal() const override { return true; }

private:
    std::shared_ptr<const ScalpMesh> scalp_;
    float frequency_;
    Vec3f offset_;
    uint64_t seed_;
    int32_t octaves_;
    float min_;
    float max_;
    // Unique in the process: keys the values kept per thread.
    uint64_t serial_;
};

} // namespace velloran
