/*
 * Checks how views are aligned and how the buffer's end is padded.
 */
#include "exchange/gltf/GltfBuffer.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(GltfBuffer, ViewsStartOnFourBytesAfterZeroPadding) {
    GltfBuffer buffer;
    const uint8_t three[3] = {1, 2, 3};
    const uint8_t five[5] = {4, 5, 6, 7, 8};
    EXPECT_EQ(buffer.addView(three, 3, 34963), 0);
    EXPECT_EQ(buffer.addView(five, 5, 0), 1);
    // The 3-byte view is followed by one zero so that the next starts at 4; the last view stays
    // unpadded, leaving 9 bytes.
    EXPECT_EQ(buffer.bytes, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 7, 8}));
    EXPECT_EQ(buffer.views, nlohmann::json::parse(R"([
        {"buffer": 0, "byteOffset": 0, "byteLength": 3, "target": 34963},
        {"buffer": 0, "byteOffset": 4, "byteLength": 5}])"));
    buffer.padToFourBytes();
    EXPECT_EQ(buffer.bytes.size(), 12u);
    // Already at 12, so a second call adds nothing.
    buffer.padToFourBytes();
    EXPECT_EQ(buffer.bytes.size(), 12u);
}

} // namespace
} // namespace velloran
