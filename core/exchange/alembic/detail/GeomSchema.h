#pragma once

#include "exchange/alembic/GeomParam.h"
#include "exchange/alembic/Property.h"

namespace velloran::abc::detail {

// The properties every geometry schema (curves, polygon mesh) shares.
struct GeomSchema {
    CompoundProperty schema;
    ScalarProperty selfBounds;
    ArrayProperty positions;
    GeomParam uvs;
    GeomParam normals;
    CompoundProperty arbGeomParams;
};

} // namespace velloran::abc::detail
