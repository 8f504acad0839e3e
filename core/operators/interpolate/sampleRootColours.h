#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

class RegionMap;
class StrandSet;
struct RegionSource;

// The paint under every strand root: three quiet NaNs for a root off the scalp.
std::shared_ptr<const RegionSource> sampleRootColours(std::shared_ptr<const RegionMap> map,
                                                      const StrandSet& strands, std::string name,
                                                      uint64_t mapHash);

} // namespace velloran
