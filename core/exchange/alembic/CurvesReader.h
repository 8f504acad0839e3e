#pragma once

#include "exchange/alembic/Box3d.h"
#include "exchange/alembic/CurveType.h"
#include "exchange/alembic/GeomParam.h"
#include "exchange/alembic/GeomReader.h"
#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/Object.h"
#include "exchange/alembic/Property.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran::abc {

// Reads a curves object: besides what every geometry has, vertex counts "nVertices",
// "curveBasisAndType" and the widths "width".
class CurvesReader : public GeomReader {
public:
    struct Sample {
        std::vector<Vec3f> positions;
        std::vector<int32_t> vertexCounts;
        CurveType type = CurveType::Linear;
        CurvePeriodicity wrap = CurvePeriodicity::NonPeriodic;
        CurveBasis basis = CurveBasis::Bezier;
        Box3d selfBounds;
    };

    // Strict matching of an object header as curves.
    static bool matches(const MetaData& objectHeader);

    // Throws AlembicError "cannot read '<path>': ..." when the object does not match strictly or
    // lacks a mandatory property (".selfBnds", "P", "nVertices", "curveBasisAndType") of the
    // right type.
    explicit CurvesReader(const Object& object);

    // Every property of the sample, each picked by the selector in its own sampling and sample
    // count (an index past a property's samples reads its last one); throws AlembicError for a
    // property without samples or a damaged block.
    Sample read(const SampleSelector& selector) const;
    // The same into the caller's sample, reusing its storage.
    void read(const SampleSelector& selector, Sample& out) const;

    const ArrayProperty& vertexCounts() const { return vertexCounts_; }
    // Invalid when absent.
    const GeomParam& widths() const { return widths_; }

private:
    ArrayProperty vertexCounts_;
    ScalarProperty basisAndType_;
    GeomParam widths_;
};

} // namespace velloran::abc
