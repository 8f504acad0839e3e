#pragma once

#include "graph/FieldValue.h"
#include "graph/ScalarField.h"

#include <array>
#include <memory>
#include <mutex>

namespace velloran {

struct GuideSet;
struct MapRef;
class ScalpMesh;

// A colour map as a field: red, green, blue and luminance resolved once from one map reference.
// Number queries answer with the luminance, colour queries with red, green and blue.
class MapColorFieldValue final : public FieldValue {
public:
    // Throws the ScalarField's GraphError when the map cannot be resolved.
    MapColorFieldValue(const MapRef& map, std::shared_ptr<const ScalpMesh> scalp,
                       std::shared_ptr<const GuideSet> guides);

    float atRoot(const StrandRoot& root) const override { return luminance().atRoot(root); }
    float atStrand(const StrandSet& strands, uint64_t strand) const override {
        return luminance().atStrand(strands, strand);
    }
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override {
        return luminance().atPoint(strands, strand, point);
    }
    bool perPoint() const override { return luminance().perPoint(); }
    float maxValue() const override { return luminance().maxValue(); }
    // Validates all four channels in order.
    void validate(const StrandSet& strands) const override;
    bool readsStrands() const override { return luminance().readsStrands(); }
    bool isStrandLocal() const override { return luminance().isStrandLocal(); }
    const ScalarField* scalarField() const override { return &luminance(); }
    bool isColor() const override { return true; }
    Vec3f colorAtStrand(const StrandSet& strands, uint64_t strand) const override;
    Vec3f colorAtPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override;

private:
    const ScalarField& luminance() const { return *fields_[3]; }

    std::shared_ptr<const ScalpMesh> scalp_;
    std::shared_ptr<const GuideSet> guides_;
    mutable std::mutex validateMutex_;
    // Red, green, blue, luminance.
    std::array<std::unique_ptr<ScalarField>, 4> fields_;
};

} // namespace velloran
