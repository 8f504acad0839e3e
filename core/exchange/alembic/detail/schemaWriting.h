#pragma once

#include "exchange/alembic/Box3d.h"
#include "exchange/alembic/GeometryScope.h"
#include "exchange/alembic/ParamType.h"
#include "exchange/alembic/detail/WriterState.h"
#include "exchange/alembic/detail/schemaNames.h"
#include "exchange/alembic/detail/valueTraits.h"
#include "strands/Vec3f.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velloran::abc::detail {

// "arrayExtent=1;geoScope=S;[interpretation=I;]isGeomParam=true;podExtent=E;podName=P".
MetaData geomParamMetadata(Pod pod, uint8_t extent, std::string_view interpretation,
                           GeometryScope scope);

// The header of a new scalar or array property.
PropertyHeader propertyHeader(std::string_view name, PropertyKind kind, Pod pod, uint8_t extent,
                              MetaData metadata, uint32_t timeSamplingIndex);

// The values of a span as one sample, one element per value.
template <class T>
SampleBytes sampleBytes(std::span<const T> values) {
    return {{reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes()}, values.size()};
}

// Strings as stored: each followed by a NUL.
std::string joinStrings(std::span<const std::string> values);

// Creates the object with its schema compound; returns the object.
WriterObject& addSchemaObject(WriterState& state, WriterObject& parent, const std::string& name,
                              const SchemaNames& names, uint32_t timeSamplingIndex);

// Creates a geometry object with its schema compound, ".selfBnds" and "P".
WriterObject& addGeomObject(WriterState& state, WriterObject& parent, const std::string& name,
                            const SchemaNames& names, uint32_t timeSamplingIndex);

// The schema compound, the object's first property.
WriterProperty& schemaCompound(const WriterObject& object);

// The named property of the compound, created from `header` and padded with empty samples to
// `sampleCount` when absent.
WriterProperty& ensureProperty(WriterState& state, WriterProperty& compound,
                               const PropertyHeader& header, std::size_t sampleCount);

// Adds the next sample of an optional schema property: the values when given (creating the
// property, padded to `sampleCount`, on first use), else a repeat of its previous sample when
// the property exists.
template <class T>
void addOptionalSample(WriterState& state, WriterProperty& schema, const PropertyHeader& header,
                       const std::optional<std::span<const T>>& values, std::size_t sampleCount) {
    if (values.has_value())
        state.addSample(ensureProperty(state, schema, header, sampleCount), sampleBytes(*values));
    else if (WriterProperty* existing = schema.child(header.name))
        state.repeatSample(*existing);
}

// Fails unless every count is at least 0 and they add up to `total`; `what` names the counts
// ("vertex counts") and `of` what they count ("positions").
void checkCounts(const WriterState& state, const WriterObject& object,
                 std::span<const int32_t> counts, std::size_t total, std::string_view what,
                 std::string_view of);

// A new parameter in the schema's ".arbGeomParams", created on the first parameter.
WriterProperty& addGeomParam(WriterState& state, WriterObject& object, const std::string& name,
                             ParamType type, GeometryScope scope);

// The box around the points; the empty box when there are none.
Box3d boundsOf(std::span<const Vec3f> points);

// Writes the ".selfBnds" sample.
void addBoundsSample(WriterState& state, WriterProperty& selfBounds, const Box3d& box);

// Throws "cannot write '<path>': '<object>' has <count> <what> for <expected> <of>".
void checkCount(const WriterState& state, const WriterObject& object, std::size_t count,
                std::size_t expected, std::string_view what, std::string_view of);

} // namespace velloran::abc::detail
