#pragma once

#include <cstdint>
#include <memory>

namespace velloran {

class ScalpMesh;
class MeshDistanceField;
struct DistanceFieldOptions;

// The field cached process-wide for the mesh's surfaceKey and these three values, made if need
// be (never null). The cache, listed as "distance fields" among the named memory caches, keeps
// the 4 most recently used fields within fieldCacheBudget, never evicting the one just used.
// Requires a non-null mesh.
std::shared_ptr<const MeshDistanceField>
sharedDistanceField(const std::shared_ptr<const ScalpMesh>& mesh, float cellSize, float band,
                    int32_t narrowBandCells);

// The cache's byte budget: VELLORAN_FIELD_CACHE_MB in MiB (a value not starting with digits
// gives 0), 805306368 when unset. Read once per process.
uint64_t fieldCacheBudget();

// The mesh's shared field for a collider of this reach: null for a null mesh, a mesh without
// triangles or one deformed from its rest pose. The cell size is the options' when above 0, else
// distanceFieldCellSize(mesh, cellHint); the band is fieldBandForReach(reach).
std::shared_ptr<const MeshDistanceField>
meshDistanceField(const std::shared_ptr<const ScalpMesh>& mesh, float cellHint, float reach,
                  const DistanceFieldOptions& options);

// Whether the mesh has rest points that differ from its points (count, or any coordinate not
// equal; NaN counts as different).
bool isDeformedFromRest(const ScalpMesh& mesh);

// The reach rounded up to a power of two (at least 1e-6 first), so that callers with slightly
// different reaches share one field.
float fieldBandForReach(float reach);

} // namespace velloran
