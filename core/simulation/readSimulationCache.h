#pragma once

#include "simulation/BakedSimulation.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

// Opens a baked simulation: the curves object of that name (every curves object when empty),
// its time range, and a frame reader holding the open file that reads frames with
// readSimulationFrame. Throws AlembicError "cannot read '<path>': <reason>" when the file cannot
// be opened or its time range read.
std::shared_ptr<const BakedSimulation>
readSimulationCache(const std::string& path, const std::string& objectName, uint64_t key);

} // namespace velloran
