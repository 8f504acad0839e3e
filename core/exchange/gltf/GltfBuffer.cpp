/*
 * Appends data to one growing byte buffer and records a glTF bufferView for each addition.
 */
#include "exchange/gltf/GltfBuffer.h"

namespace velloran {

int64_t GltfBuffer::addView(const void* data, std::size_t count, int32_t target) {
    // Must come before the offset is taken, so the view starts after the padding.
    padToFourBytes();
    const std::size_t offset = bytes.size();
    const auto* first = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + count);
    nlohmann::json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", count}};
    if (target != 0)
        view["target"] = target;
    views.push_back(std::move(view));
    return static_cast<int64_t>(views.size()) - 1;
}

// Rounds the size up: 5 bytes become 8, and 8 stay 8.
void GltfBuffer::padToFourBytes() { bytes.resize((bytes.size() + 3) / 4 * 4, 0); }

} // namespace velloran
