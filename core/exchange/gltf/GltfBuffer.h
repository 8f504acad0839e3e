#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// The binary buffer of one export under construction: the future .bin file or BIN chunk and
// the bufferView objects made so far. Every view starts at a multiple of 4 bytes.
struct GltfBuffer {
    std::vector<uint8_t> bytes;
    nlohmann::json views = nlohmann::json::array();

    // Pads `bytes` with zeros to a multiple of 4, appends the count bytes and adds the view
    // {"buffer": 0, "byteOffset", "byteLength"} with "target" when target is not 0; returns the
    // view's index.
    int64_t addView(const void* data, std::size_t count, int32_t target);

    // Pads `bytes` with zeros to a multiple of 4.
    void padToFourBytes();
};

} // namespace velloran
