#pragma once

#include "exchange/alembic/AlembicError.h"

namespace velloran {

// The exchange readers and writers fail with the archive layer's own error, so a caller
// catches one type whichever layer refused the file.
using AlembicError = abc::AlembicError;

} // namespace velloran
