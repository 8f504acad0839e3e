#pragma once

#include "exchange/alembic/MetaData.h"

#include <string>
#include <string_view>

namespace velloran::abc::detail {

// The names that mark an object as a schema: the schema, its base type and the compound that
// holds its properties.
struct SchemaNames {
    std::string_view schema;
    std::string_view baseType;
    std::string_view compound;
};

inline constexpr SchemaNames xformSchema{"AbcGeom_Xform_v3", "", ".xform"};
inline constexpr SchemaNames curvesSchema{"AbcGeom_Curve_v2", "AbcGeom_GeomBase_v1", ".geom"};
inline constexpr SchemaNames meshSchema{"AbcGeom_PolyMesh_v1", "AbcGeom_GeomBase_v1", ".geom"};

// "AbcGeom_Curve_v2:.geom" and so on.
std::string objectTitle(const SchemaNames& names);

// The metadata of the schema compound: "schema" and "schemaBaseType".
MetaData schemaMetadata(const SchemaNames& names);

// The header metadata of an object of the schema: the compound's plus "schemaObjTitle".
MetaData objectMetadata(const SchemaNames& names);

// Strict matching of an object header: its "schemaObjTitle", or failing that its "schema",
// equals the object title.
bool matchesSchema(const MetaData& objectHeader, const SchemaNames& names);

} // namespace velloran::abc::detail
