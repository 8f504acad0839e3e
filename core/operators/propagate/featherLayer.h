#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

struct FeatherLayer;
struct PropagateSettings;

// The feather layer of one Propagate evaluation, its rachis samples still to be written: named
// after the node, in the settings' export group and cross-section, one feather per shaft with
// more than one sample (sampleCounts), featherOffsets running over them and featherIds their
// shafts' featherId values. sampleStarts receives each shaft's first sample (that of the next
// feather for a shaft without one).
std::shared_ptr<FeatherLayer> featherLayerFor(const PropagateSettings& settings,
                                              const std::string& name,
                                              const std::vector<uint64_t>& sampleCounts,
                                              const std::vector<float>& featherIds,
                                              std::vector<uint64_t>& sampleStarts);

} // namespace velloran
