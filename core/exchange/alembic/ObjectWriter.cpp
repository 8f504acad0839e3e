/*
 * Creates child objects and properties in the shared writer state and returns a typed writer for
 * each. Access to the target goes through object(), which refuses default handles and closed
 * archives. For curves and meshes, addGeomObject sets up the object and the code here adds the
 * properties particular to the kind.
 */
#include "exchange/alembic/ObjectWriter.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/VisibilityWriter.h"
#include "exchange/alembic/XformWriter.h"
#include "exchange/alembic/detail/schemaWriting.h"

namespace velloran::abc {

detail::WriterObject& ObjectWriter::object() const {
    // Tested before checkOpen because a default handle has no state_ to ask.
    if (object_ == nullptr)
        throw AlembicError("an invalid Alembic object writer was used");
    state_->checkOpen();
    return *object_;
}

const std::string& ObjectWriter::name() const { return object().name; }

const std::string& ObjectWriter::fullName() const { return object().fullName; }

XformWriter ObjectWriter::addXform(const std::string& name, uint32_t timeSamplingIndex) {
    return XformWriter(state_, &detail::addSchemaObject(*state_, object(), name,
                                                        detail::xformSchema, timeSamplingIndex));
}

CurvesWriter ObjectWriter::addCurves(const std::string& name, uint32_t timeSamplingIndex) {
    detail::WriterObject& curves =
        detail::addGeomObject(*state_, object(), name, detail::curvesSchema, timeSamplingIndex);
    detail::WriterProperty& schema = detail::schemaCompound(curves);
    using detail::propertyHeader;
    state_->addProperty(schema, propertyHeader("nVertices", PropertyKind::Array, Pod::Int32, 1, {},
                                               timeSamplingIndex));
    // A scalar of extent 4, so one sample is four bytes together and carries no dimensions.
    state_->addProperty(schema, propertyHeader("curveBasisAndType", PropertyKind::Scalar,
                                               Pod::UInt8, 4, {}, timeSamplingIndex));
    // The handle stores this address, so the object must not move when further siblings are added.
    return CurvesWriter(state_, &curves);
}

MeshWriter ObjectWriter::addMesh(const std::string& name, uint32_t timeSamplingIndex) {
    detail::WriterObject& mesh =
        detail::addGeomObject(*state_, object(), name, detail::meshSchema, timeSamplingIndex);
    detail::WriterProperty& schema = detail::schemaCompound(mesh);
    using detail::propertyHeader;
    // MeshWriter::set dereferences its lookups of ".faceIndices" and ".faceCounts" without a null
    // test, so both must be created here under exactly these names.
    state_->addProperty(schema, propertyHeader(".faceIndices", PropertyKind::Array, Pod::Int32, 1,
                                               {}, timeSamplingIndex));
    state_->addProperty(schema, propertyHeader(".faceCounts", PropertyKind::Array, Pod::Int32, 1,
                                               {}, timeSamplingIndex));
    return MeshWriter(state_, &mesh);
}

VisibilityWriter ObjectWriter::addVisibility() {
    detail::WriterObject& target = object();
    // "visible" goes into the object's own compound, beside the schema and not inside it.
    return VisibilityWriter(
        state_,
        &state_->addProperty(target.properties,
                             detail::propertyHeader("visible", PropertyKind::Scalar, Pod::Int8, 1,
                                                    {}, target.timeSamplingIndex)));
}

} // namespace velloran::abc
