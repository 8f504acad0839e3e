/*
 * Pins the exact JSON text of the card material's extras, so a change in key order, spacing or
 * wording shows up as a failure.
 */
#include "exchange/gltf/cardsMaterialExtras.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(CardsMaterialExtras, IsCompactJsonWithKeysInByteOrder) {
    GltfSceneOptions options;
    // 0.8f has no exact binary form and prints as its widened double, 0.800000011920929; 0.25f is
    // exact and prints as 0.25.
    options.roughness = 0.8f;
    options.specular = 0.25f;
    EXPECT_EQ(cardsMaterialExtras(options, "cards"),
              "{\"velloran\":{\"channels\":{"
              "\"baseColor\":\"RGB: the strands' color (sRGB); A: coverage (opacity, cut at "
              "alphaCutoff)\","
              "\"orm\":\"R: ambient occlusion (1 open); G, B: 1 (the roughness and metallic "
              "factors apply as they are)\","
              "\"tint\":\"_TINT (vertex attribute, linear RGB, 0..2, 1 none): each card's own "
              "strands' color over its shared texture's; multiply baseColor's RGB by it\"},"
              "\"hairLook\":{\"roughness\":0.800000011920929,\"specular\":0.25},"
              "\"kind\":\"cards\"}}");
}

} // namespace
} // namespace velloran
