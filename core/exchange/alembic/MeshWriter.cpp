/*
 * Validates one mesh sample and appends it to the object's properties. All checks on topology, UVs
 * and normals run before the first sample is added, so a rejected mesh sample does not leave some
 * properties one sample ahead of others.
 */
#include "exchange/alembic/MeshWriter.h"

#include "exchange/alembic/detail/schemaWriting.h"

namespace velloran::abc {

void MeshWriter::set(const MeshSample& sample) {
    detail::WriterObject& mesh = object();
    detail::WriterState& state = *state_;
    detail::WriterProperty& schema = detail::schemaCompound(mesh);
    detail::WriterProperty& faceIndices = *schema.child(".faceIndices");
    if (sample.faceIndices.has_value() != sample.faceCounts.has_value())
        state.fail("'" + mesh.fullName + "' was given face indices or face counts alone");
    // The corner count that UVs and normals must match when this sample brings no topology: that
    // of the last face indices, or 0 before the first sample.
    std::size_t corners = faceIndices.header.sampleCount > 0 ? faceIndices.lastElementCount : 0;
    if (sample.faceIndices) {
        const std::span<const int32_t> indices = *sample.faceIndices;
        detail::checkCounts(state, mesh, *sample.faceCounts, indices.size(), "face counts",
                            "face indices");
        for (const int32_t index : indices)
            if (index < 0 || static_cast<std::size_t>(index) >= sample.positions.size())
                state.fail("'" + mesh.fullName + "' has the face index " + std::to_string(index) +
                           " for " + std::to_string(sample.positions.size()) + " points");
        // A quad and a triangle have the counts 4 and 3, hence 7 indices, and need 7 UVs or
        // normals.
        corners = indices.size();
    }
    if (sample.uvs)
        detail::checkCount(state, mesh, sample.uvs->size(), corners, "UVs", "face corners");
    if (sample.normals)
        detail::checkCount(state, mesh, sample.normals->size(), corners, "normals", "face corners");

    // Taken before "P" grows, so it is the number of earlier samples; read after the addSample
    // call it would be one too high for the optional parts.
    const std::size_t sampleCount = schema.child("P")->header.sampleCount;
    detail::addBoundsSample(state, *schema.child(".selfBnds"), detail::boundsOf(sample.positions));
    state.addSample(*schema.child("P"), detail::sampleBytes(sample.positions));
    detail::addOptionalSample(state, schema, faceIndices.header, sample.faceIndices, sampleCount);
    detail::addOptionalSample(state, schema, schema.child(".faceCounts")->header, sample.faceCounts,
                              sampleCount);
    // The topology arrays exist since addMesh and supply their own headers, but "uv" and "N" may
    // not exist yet, so theirs are built here.
    const auto faceVarying = [&](const char* name, ParamType type) {
        const ParamTypeInfo info = paramTypeInfo(type);
        return detail::propertyHeader(name, PropertyKind::Array, info.pod, info.extent,
                                      detail::geomParamMetadata(info.pod, info.extent,
                                                                info.interpretation,
                                                                GeometryScope::FaceVarying),
                                      mesh.timeSamplingIndex);
    };
    detail::addOptionalSample(state, schema, faceVarying("uv", ParamType::V2f), sample.uvs,
                              sampleCount);
    detail::addOptionalSample(state, schema, faceVarying("N", ParamType::N3f), sample.normals,
                              sampleCount);
}

} // namespace velloran::abc
