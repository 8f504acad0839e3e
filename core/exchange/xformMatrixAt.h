#pragma once

#include "exchange/alembic/M44d.h"

namespace velloran {

namespace abc {
class XformReader;
}

// The xform's local matrix at `time`: its floor sample's, or the element-wise blend of the
// floor and ceil samples' matrices between them. The layer's AlembicError passes on.
abc::M44d xformMatrixAt(const abc::XformReader& xform, double time);

} // namespace velloran
