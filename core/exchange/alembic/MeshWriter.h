#pragma once

#include "exchange/alembic/GeomParamWriter.h"
#include "exchange/alembic/GeomWriter.h"
#include "exchange/alembic/GeometryScope.h"
#include "exchange/alembic/ParamType.h"
#include "exchange/alembic/V2f.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velloran::abc {

// One sample of a polygon mesh. Optional parts left out repeat their previous sample (the
// topology of a first sample left out is empty); given empty, they store an empty sample.
struct MeshSample {
    std::span<const Vec3f> positions;
    // Given together: the corners' point indices, and one corner count per face adding up to
    // the indices.
    std::optional<std::span<const int32_t>> faceIndices;
    std::optional<std::span<const int32_t>> faceCounts;
    // Face-varying: one value per face corner, not indexed.
    std::optional<std::span<const V2f>> uvs;
    std::optional<std::span<const Vec3f>> normals;
};

// A polygon mesh object being written: "P", ".faceIndices", ".faceCounts" and ".selfBnds" on
// every sample, "uv" and "N" once given, and user parameters.
class MeshWriter : public GeomWriter {
public:
    MeshWriter() = default;

    // Adds the next sample; the self bounds are computed from the positions. Throws
    // AlembicError "cannot write '<path>': ..." for topology given in half, negative counts,
    // counts that do not add up to the indices, indices outside the positions, UVs or normals
    // of another count than the corners, or once the archive is closed.
    void set(const MeshSample& sample);

private:
    using GeomWriter::GeomWriter;
    friend class ObjectWriter;
};

} // namespace velloran::abc
