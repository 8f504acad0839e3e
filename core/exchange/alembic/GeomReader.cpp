/*
 * Opens the common geometry schema once, at construction, and keeps the result for the derived
 * readers.
 */
#include "exchange/alembic/GeomReader.h"

#include "exchange/alembic/detail/openSchema.h"

namespace velloran::abc {

GeomReader::GeomReader(const Object& object, const detail::SchemaNames& names,
                       std::string_view kind)
    : object_(object), geom_(detail::openGeomSchema(object, names, kind)) {}

} // namespace velloran::abc
