/*
 * Turns the strand meshes into one layer, rebuilt when the mesh version, the visibility or, while
 * something is drawn, the strand colour changes.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/detail/strokeMode.h"
#include "display/strandMeshGeometry.h"
#include "strands/hash.h"

namespace velloran {

namespace {

constexpr uint32_t strandMeshGroup = 8;
constexpr uint32_t strandMeshLayer = 16;

} // namespace

void DisplayBuilder::buildStrandMeshLayer(const DisplayInputs& inputs,
                                          const DisplaySettings& settings) {
    const Vec3f& color = settings.strandColor;
    frame_.layers[strandMeshLayer].color = {color.x, color.y, color.z, 1.0f};
    const bool shown = settings.showStrandMesh && settings.strandMeshOption &&
                       !detail::hiddenByStroke(inputs, settings);
    const bool drawn = shown && !inputs.strandMeshes.empty();
    // Uses shown, not drawn, so the switch counts even while there are no meshes.
    uint64_t key = hashCombine(hashMix(inputs.strandMeshVersion), uint64_t{shown ? 1u : 0u});
    // The colour becomes vertex colours.
    if (drawn) {
        // Folded in only while drawn, so picking another colour with the layer hidden or empty
        // rebuilds nothing. While it is drawn, a new colour has to rebuild the mesh.
        key = hashCombine(key, color.x);
        key = hashCombine(key, color.y);
        key = hashCombine(key, color.z);
    }
    if (!groupChanged(strandMeshGroup, key))
        return;
    DisplayGeometry mesh;
    if (drawn)
        mesh = strandMeshGeometry(inputs.strandMeshes, inputs.scalp.get(), settings);
    storeLayer(strandMeshLayer, std::move(mesh));
}

} // namespace velloran
