/*
 * Binds the curve properties of an object once, on construction, and then fills samples from them
 * through one selector. The base class supplies positions and bounds.
 */
#include "exchange/alembic/CurvesReader.h"

#include "exchange/alembic/detail/openSchema.h"

namespace velloran::abc {

bool CurvesReader::matches(const MetaData& objectHeader) {
    return detail::matchesSchema(objectHeader, detail::curvesSchema);
}

CurvesReader::CurvesReader(const Object& object)
    : GeomReader(object, detail::curvesSchema, "a curves object") {
    vertexCounts_ = detail::schemaArray(geom_.schema, "nVertices", Pod::Int32, 1, true);
    basisAndType_ = detail::schemaScalar(geom_.schema, "curveBasisAndType", Pod::UInt8, 4, true);
    // Looked up without a requirement: a missing width leaves widths_ invalid instead of failing
    // the open.
    widths_ = GeomParam(geom_.schema, "width");
}

CurvesReader::Sample CurvesReader::read(const SampleSelector& selector) const {
    Sample sample;
    read(selector, sample);
    return sample;
}

void CurvesReader::read(const SampleSelector& selector, Sample& out) const {
    geom_.positions.read(selector, out.positions);
    vertexCounts_.read(selector, out.vertexCounts);
    // The constructor asked for extent 4, so indexes 0 to 2 exist; the fourth byte is not passed
    // on.
    const std::vector<uint8_t> basis = basisAndType_.read<uint8_t>(selector);
    out.type = static_cast<CurveType>(basis[0]);
    out.wrap = static_cast<CurvePeriodicity>(basis[1]);
    out.basis = static_cast<CurveBasis>(basis[2]);
    out.selfBounds = detail::readSelfBounds(geom_.selfBounds, selector);
}

} // namespace velloran::abc
