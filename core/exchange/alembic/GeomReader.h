#pragma once

#include "exchange/alembic/GeomParam.h"
#include "exchange/alembic/Object.h"
#include "exchange/alembic/Property.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/detail/GeomSchema.h"

#include <cstddef>
#include <string_view>

namespace velloran::abc {

namespace detail {
struct SchemaNames;
}

// What the curves and polygon mesh readers share: positions "P", ".selfBnds" and the
// parameters "uv", "N" and ".arbGeomParams".
class GeomReader {
public:
    const Object& object() const { return object_; }
    // The positions' sample count, sampling and constancy: the schema's.
    std::size_t sampleCount() const { return geom_.positions.sampleCount(); }
    const TimeSampling& timeSampling() const { return geom_.positions.timeSampling(); }
    bool isConstant() const { return geom_.positions.isConstant(); }

    const ArrayProperty& positions() const { return geom_.positions; }
    const ScalarProperty& selfBounds() const { return geom_.selfBounds; }
    // Optional parameters and the user parameters' compound: invalid when absent.
    const GeomParam& uvs() const { return geom_.uvs; }
    const GeomParam& normals() const { return geom_.normals; }
    const CompoundProperty& arbGeomParams() const { return geom_.arbGeomParams; }

protected:
    // Throws AlembicError "cannot read '<path>': ..." when the object does not match the schema
    // strictly or lacks ".selfBnds" or "P" of the right type; `kind` names it in messages.
    GeomReader(const Object& object, const detail::SchemaNames& names, std::string_view kind);

    Object object_;
    detail::GeomSchema geom_;
};

} // namespace velloran::abc
