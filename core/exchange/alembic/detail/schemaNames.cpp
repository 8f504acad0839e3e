/*
 * Builds the metadata that ties an object to its schema and tests for it, with one title format
 * shared by both sides.
 */
#include "exchange/alembic/detail/schemaNames.h"

namespace velloran::abc::detail {

std::string objectTitle(const SchemaNames& names) {
    return std::string(names.schema) + ":" + std::string(names.compound);
}

MetaData schemaMetadata(const SchemaNames& names) {
    MetaData metadata;
    metadata.set("schema", names.schema);
    metadata.set("schemaBaseType", names.baseType);
    return metadata;
}

MetaData objectMetadata(const SchemaNames& names) {
    MetaData metadata = schemaMetadata(names);
    metadata.set("schemaObjTitle", objectTitle(names));
    return metadata;
}

bool matchesSchema(const MetaData& objectHeader, const SchemaNames& names) {
    const std::string title = objectTitle(names);
    // For curvesSchema a bare "AbcGeom_Curve_v2" matches in neither entry, since the title also
    // carries ":.geom".
    return objectHeader.get("schemaObjTitle") == title || objectHeader.get("schema") == title;
}

} // namespace velloran::abc::detail
