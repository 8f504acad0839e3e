#pragma once

#include "exchange/alembic/Box3d.h"
#include "exchange/alembic/Object.h"
#include "exchange/alembic/Property.h"
#include "exchange/alembic/detail/GeomSchema.h"
#include "exchange/alembic/detail/schemaNames.h"

#include <cstdint>
#include <string_view>

namespace velloran::abc::detail {

// The schema compound of an object that strictly matches the schema; throws AlembicError
// "cannot read ..." when the object does not match or its compound is missing or of another
// schema. `kind` names the object in messages ("a curves object").
CompoundProperty openSchema(const Object& object, const SchemaNames& names, std::string_view kind);

// The named array or scalar of a schema with exactly this POD and extent (extent 0: any); invalid
// when absent and not required. Throws AlembicError when present with another type or required and
// absent.
ArrayProperty schemaArray(const CompoundProperty& schema, std::string_view name, Pod pod,
                          uint8_t extent, bool required);
ScalarProperty schemaScalar(const CompoundProperty& schema, std::string_view name, Pod pod,
                            uint8_t extent, bool required);

// Opens the schema with its mandatory ".selfBnds" (float64[6]) and "P" (float32[3] with the
// interpretation "point" or "vector"); throws AlembicError as openSchema does.
GeomSchema openGeomSchema(const Object& object, const SchemaNames& names, std::string_view kind);

// The ".selfBnds" sample at the selector.
Box3d readSelfBounds(const ScalarProperty& selfBounds, const SampleSelector& selector);

} // namespace velloran::abc::detail
