/*
 * Answers colour and number queries from four scalar fields derived from a single resolution of
 * the map.
 */
#include "fields/MapColorFieldValue.h"

#include "graph/ParamSet.h"

namespace velloran {

MapColorFieldValue::MapColorFieldValue(const MapRef& map, std::shared_ptr<const ScalpMesh> scalp,
                                       std::shared_ptr<const GuideSet> guides)
    : scalp_(std::move(scalp)), guides_(std::move(guides)) {
    ParamSet params;
    params.set("map", map);
    // Takes the pointers from the members, since the constructor's arguments have been moved from
    // by now.
    const ScalarField resolved(params, "map", scalp_.get(), guides_.get());
    // The order fixes the slots: the colour queries read 0 to 2, and channel 4 lands in slot 3,
    // which luminance() reads.
    constexpr int channels[] = {0, 1, 2, 4};
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i] = std::make_unique<ScalarField>(resolved.withChannel(channels[i]));
}

void MapColorFieldValue::validate(const StrandSet& strands) const {
    // One lock spans all four channels, so two threads validating different strands cannot leave
    // them in a mixed state.
    const std::lock_guard<std::mutex> lock(validateMutex_);
    for (const auto& field : fields_)
        field->validate(strands);
}

Vec3f MapColorFieldValue::colorAtStrand(const StrandSet& strands, uint64_t strand) const {
    return {fields_[0]->atStrand(strands, strand), fields_[1]->atStrand(strands, strand),
            fields_[2]->atStrand(strands, strand)};
}

Vec3f MapColorFieldValue::colorAtPoint(const StrandSet& strands, uint64_t strand,
                                       uint64_t point) const {
    return {fields_[0]->atPoint(strands, strand, point),
            fields_[1]->atPoint(strands, strand, point),
            fields_[2]->atPoint(strands, strand, point)};
}

} // namespace velloran
