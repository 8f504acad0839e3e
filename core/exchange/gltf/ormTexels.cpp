/*
 * Spreads a one-byte occlusion map into three-byte texels, prefilled with 255 so that only red is
 * written.
 */
#include "exchange/gltf/ormTexels.h"

namespace velloran {

std::vector<uint8_t> ormTexels(const std::vector<uint8_t>& ambientOcclusion) {
    std::vector<uint8_t> orm(3 * ambientOcclusion.size(), 255);
    for (std::size_t i = 0; i < ambientOcclusion.size(); ++i)
        orm[3 * i] = ambientOcclusion[i];
    return orm;
}

} // namespace velloran
