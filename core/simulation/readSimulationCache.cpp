/*
 * Opens the curves file once and hands out a bake whose frames are read only when asked for.
 */
#include "simulation/readSimulationCache.h"

#include "exchange/AlembicCurvesReader.h"
#include "simulation/readSimulationFrame.h"

namespace velloran {

std::shared_ptr<const BakedSimulation>
readSimulationCache(const std::string& path, const std::string& objectName, uint64_t key) {
    auto reader = std::make_shared<const AlembicCurvesReader>(path, objectName);
    auto bake = std::make_shared<BakedSimulation>();
    bake->path = path;
    bake->key = key;
    reader->timeRange(&bake->startTime, &bake->endTime);
    // The captured pointer keeps the reader alive for as long as a copy of this function exists.
    bake->frameReader = [reader](double time) { return readSimulationFrame(*reader, time); };
    return bake;
}

} // namespace velloran
