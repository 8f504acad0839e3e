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

// One sample of linear, non-periodic curves (Bezier basis). Optional parts left out repeat
// their previous sample; given empty, they store an empty sample.
struct CurvesSample {
    std::span<const Vec3f> positions;
    // One count per curve; they add up to the number of positions.
    std::span<const int32_t> vertexCounts;
    // One width per point.
    std::optional<std::span<const float>> widths;
    // One UV per curve (Uniform) or per point (Vertex); the scope is fixed by the first UVs.
    std::optional<std::span<const V2f>> uvs;
    GeometryScope uvScope = GeometryScope::Uniform;
};

// A curves object being written: "P", "nVertices", "curveBasisAndType" and ".selfBnds" on every
// sample, "width" and "uv" once given, and user parameters.
class CurvesWriter : public GeomWriter {
public:
    CurvesWriter() = default;

    // Adds the next sample; the self bounds are computed from the positions. Throws
    // AlembicError "cannot write '<path>': ..." for negative counts, counts that do not add up
    // to the positions, widths or UVs of the wrong count, a UV scope other than Uniform or
    // Vertex or other than the first, or once the archive is closed.
    void set(const CurvesSample& sample);

private:
    using GeomWriter::GeomWriter;
    friend class ObjectWriter;
};

} // namespace velloran::abc
