#pragma once

#include "exchange/alembic/GeomParamWriter.h"
#include "exchange/alembic/GeometryScope.h"
#include "exchange/alembic/ObjectWriter.h"
#include "exchange/alembic/ParamType.h"

#include <string>

namespace velloran::abc {

// What the curves and polygon mesh writers share: user parameters in ".arbGeomParams".
class GeomWriter : public ObjectWriter {
public:
    GeomWriter() = default;

    // A parameter in ".arbGeomParams" with the object's time sampling; its samples are set on
    // their own. Throws AlembicError for a bad or repeated name or an Unknown scope.
    GeomParamWriter addParam(const std::string& name, ParamType type, GeometryScope scope);

protected:
    using ObjectWriter::ObjectWriter;
};

} // namespace velloran::abc
