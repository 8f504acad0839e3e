/*
 * Turns one CurvesSample into samples of the curve schema's properties. All counts and the UV
 * scope are checked before the first sample is added, so a rejected sample leaves the properties
 * at equal lengths. Mandatory properties are written next, and the optional widths and UVs last.
 */
#include "exchange/alembic/CurvesWriter.h"

#include "exchange/alembic/CurveType.h"
#include "exchange/alembic/detail/schemaWriting.h"

namespace velloran::abc {

void CurvesWriter::set(const CurvesSample& sample) {
    detail::WriterObject& curves = object();
    detail::WriterState& state = *state_;
    const std::size_t points = sample.positions.size();
    detail::checkCounts(state, curves, sample.vertexCounts, points, "vertex counts", "positions");
    if (sample.widths)
        detail::checkCount(state, curves, sample.widths->size(), points, "widths", "points");
    detail::WriterProperty& schema = detail::schemaCompound(curves);
    // Built even without UVs, because addOptionalSample below takes the header in either case.
    const PropertyHeader uvHeader =
        detail::propertyHeader("uv", PropertyKind::Array, Pod::Float32, 2,
                               detail::geomParamMetadata(Pod::Float32, 2, "vector", sample.uvScope),
                               curves.timeSamplingIndex);
    if (sample.uvs) {
        if (sample.uvScope != GeometryScope::Uniform && sample.uvScope != GeometryScope::Vertex)
            state.fail("'" + curves.fullName + "' has UVs neither per curve nor per point");
        // The scope is kept in the property's metadata, one value for all its samples, so later
        // UVs have to agree with it.
        const detail::WriterProperty* existing = schema.child("uv");
        if (existing != nullptr &&
            existing->header.metadata.get("geoScope") != geometryScopeText(sample.uvScope))
            state.fail("'" + curves.fullName + "' has UVs of another scope than its first");
        // With vertex counts 3 and 4 there are 7 points: Uniform needs 2 UVs, Vertex needs 7.
        const bool perCurve = sample.uvScope == GeometryScope::Uniform;
        detail::checkCount(state, curves, sample.uvs->size(),
                           perCurve ? sample.vertexCounts.size() : points, "UVs",
                           perCurve ? "curves" : "points");
    }

    // Read before P grows, so this is the number of earlier samples: 0 on the first call, 1 on the
    // second. Moving it below the addSample calls would make it one too high for the optional
    // properties.
    const std::size_t sampleCount = schema.child("P")->header.sampleCount;
    detail::addBoundsSample(state, *schema.child(".selfBnds"), detail::boundsOf(sample.positions));
    state.addSample(*schema.child("P"), detail::sampleBytes(sample.positions));
    state.addSample(*schema.child("nVertices"), detail::sampleBytes(sample.vertexCounts));
    const uint8_t basisAndType[4] = {static_cast<uint8_t>(CurveType::Linear),
                                     static_cast<uint8_t>(CurvePeriodicity::NonPeriodic),
                                     static_cast<uint8_t>(CurveBasis::Bezier),
                                     static_cast<uint8_t>(CurveBasis::Bezier)};
    state.addSample(*schema.child("curveBasisAndType"),
                    detail::sampleBytes(std::span<const uint8_t>(basisAndType)));
    const PropertyHeader widthHeader = detail::propertyHeader(
        "width", PropertyKind::Array, Pod::Float32, 1,
        detail::geomParamMetadata(Pod::Float32, 1, "", GeometryScope::Vertex),
        curves.timeSamplingIndex);
    detail::addOptionalSample(state, schema, widthHeader, sample.widths, sampleCount);
    detail::addOptionalSample(state, schema, uvHeader, sample.uvs, sampleCount);
}

} // namespace velloran::abc
