/*
 * Creates a user parameter on the object and wraps the new property in a handle sharing the state.
 */
#include "exchange/alembic/GeomWriter.h"

#include "exchange/alembic/detail/schemaWriting.h"

namespace velloran::abc {

GeomParamWriter GeomWriter::addParam(const std::string& name, ParamType type, GeometryScope scope) {
    return GeomParamWriter(state_, &detail::addGeomParam(*state_, object(), name, type, scope),
                           type);
}

} // namespace velloran::abc
