/*
 * Reads polygon mesh samples by adding two topology arrays, looked up once in the constructor, to
 * the properties that GeomReader opens.
 */
#include "exchange/alembic/MeshReader.h"

#include "exchange/alembic/detail/openSchema.h"

namespace velloran::abc {

bool MeshReader::matches(const MetaData& objectHeader) {
    return detail::matchesSchema(objectHeader, detail::meshSchema);
}

MeshReader::MeshReader(const Object& object)
    : GeomReader(object, detail::meshSchema, "a polygon mesh object") {
    // Relies on the base constructor having filled geom_.schema.
    faceIndices_ = detail::schemaArray(geom_.schema, ".faceIndices", Pod::Int32, 1, true);
    faceCounts_ = detail::schemaArray(geom_.schema, ".faceCounts", Pod::Int32, 1, true);
}

MeshReader::Sample MeshReader::read(const SampleSelector& selector) const {
    Sample sample;
    read(selector, sample);
    return sample;
}

void MeshReader::read(const SampleSelector& selector, Sample& out) const {
    // The same selector is resolved against each property's own sample count, so topology stored
    // once can be read beside animated positions.
    geom_.positions.read(selector, out.positions);
    faceIndices_.read(selector, out.faceIndices);
    faceCounts_.read(selector, out.faceCounts);
    out.selfBounds = detail::readSelfBounds(geom_.selfBounds, selector);
}

} // namespace velloran::abc
