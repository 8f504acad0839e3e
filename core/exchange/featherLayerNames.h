#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

struct FeatherLayer;

// The export group names of a set's feather layers by group id: the first layer of an id wins;
// null layers, ids of 0 or less and empty names are passed over.
std::map<int32_t, std::string>
featherLayerNames(const std::vector<std::shared_ptr<const FeatherLayer>>& layers);

// Whether any layer holds at least one tube point.
bool anyFeatherLayerPoints(const std::vector<std::shared_ptr<const FeatherLayer>>& layers);

} // namespace velloran
