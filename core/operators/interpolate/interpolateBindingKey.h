#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace velloran {

class ScalpMesh;
struct InterpolateBindSettings;
struct RegionSource;

// The key of everything a binding depends on but the guide roots: the roots and which of them
// have points, the settings, the parts' content, the usable guide count, the scalp's rest pose
// with the surface settings, and the region map with the colours under the roots.
uint64_t interpolateBindingKey(std::span<const Vec3f> rootPositions,
                               std::span<const uint8_t> rootStates,
                               const InterpolateBindSettings& settings, std::size_t usableGuides,
                               const ScalpMesh* scalp, const RegionSource* regionSource);

// The key a binding is kept under: the binding key with the usable guides' root positions.
uint64_t guideRootKey(uint64_t bindingKey, std::span<const Vec3f> guideRoots);

} // namespace velloran
