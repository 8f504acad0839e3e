/*
 * Turns an archive object into typed handles on its schema's properties, with a type check in
 * front of each bounds, positions, array or scalar lookup made here. Control runs from openSchema,
 * which accepts the object and its compound, to schemaArray and schemaScalar, which share one
 * header check and only then fetch the property. openGeomSchema chains these for geometry, and
 * readSelfBounds relies on the extent demanded there. A mismatch goes to failRead with the archive
 * path and the object or property path.
 */
#include "exchange/alembic/detail/openSchema.h"

#include "exchange/alembic/detail/failRead.h"

#include <string>

namespace velloran::abc::detail {

namespace {

// The header of a typed schema property, or nullptr when absent and not required.
const PropertyHeader* schemaHeader(const CompoundProperty& schema, std::string_view name,
                                   PropertyKind kind, Pod pod, uint8_t extent, bool required) {
    const PropertyHeader* header = schema.findPropertyHeader(name);
    // Builds the quoted path on demand, so a property that passes the checks costs no string work.
    const auto where = [&] { return "'" + schema.fullName() + "/" + std::string(name) + "'"; };
    if (header == nullptr) {
        if (required)
            failRead(schema.archivePath(), where() + " is missing");
        return nullptr;
    }
    // This runs for optional properties too: being optional excuses absence, not another type.
    // With extent 3 asked for, a stored extent of 2 fails; with 0 asked for, both pass.
    if (header->kind != kind || header->pod != pod || (extent != 0 && header->extent != extent))
        failRead(schema.archivePath(), where() + " is not " +
                                           (kind == PropertyKind::Array ? "an array" : "a scalar") +
                                           " of " + std::string(podName(pod)) +
                                           (extent != 0 ? "[" + std::to_string(extent) + "]" : ""));
    return header;
}

} // namespace

CompoundProperty openSchema(const Object& object, const SchemaNames& names, std::string_view kind) {
    if (!matchesSchema(object.metadata(), names))
        failRead(object.archivePath(), "'" + object.fullName() + "' is not " + std::string(kind));
    const CompoundProperty schema = object.properties().compound(names.compound);
    // The object's header only claims the schema, so the compound's own metadata has to name it as
    // well. The validity test comes first because header() is needed only from a compound that was
    // found.
    if (!schema.valid() || schema.header().metadata.get("schema") != names.schema)
        failRead(object.archivePath(), "'" + object.fullName() + "' has no " +
                                           std::string(names.compound) + " compound of schema " +
                                           std::string(names.schema));
    return schema;
}

ArrayProperty schemaArray(const CompoundProperty& schema, std::string_view name, Pod pod,
                          uint8_t extent, bool required) {
    // Other mismatches have already thrown, so null here means absent and optional.
    if (schemaHeader(schema, name, PropertyKind::Array, pod, extent, required) == nullptr)
        return {};
    return schema.array(name);
}

ScalarProperty schemaScalar(const CompoundProperty& schema, std::string_view name, Pod pod,
                            uint8_t extent, bool required) {
    if (schemaHeader(schema, name, PropertyKind::Scalar, pod, extent, required) == nullptr)
        return {};
    return schema.scalar(name);
}

GeomSchema openGeomSchema(const Object& object, const SchemaNames& names, std::string_view kind) {
    GeomSchema geom;
    geom.schema = openSchema(object, names, kind);
    geom.selfBounds = schemaScalar(geom.schema, ".selfBnds", Pod::Float64, 6, true);
    geom.positions = schemaArray(geom.schema, "P", Pod::Float32, 3, true);
    // P was required just above, so it has a header to ask by now.
    const std::string_view interpretation = geom.positions.header().metadata.get("interpretation");
    if (interpretation != "point" && interpretation != "vector")
        failRead(object.archivePath(), "'" + geom.positions.fullName() +
                                           "' has the interpretation '" +
                                           std::string(interpretation) + "', not 'point'");
    geom.uvs = GeomParam(geom.schema, "uv");
    geom.normals = GeomParam(geom.schema, "N");
    geom.arbGeomParams = geom.schema.compound(".arbGeomParams");
    return geom;
}

Box3d readSelfBounds(const ScalarProperty& selfBounds, const SampleSelector& selector) {
    // The indexes 0 to 5 rely on the extent of 6 that openGeomSchema demands: the minimum corner
    // comes first, then the maximum.
    const std::vector<double> v = selfBounds.read<double>(selector);
    return Box3d{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
}

} // namespace velloran::abc::detail
