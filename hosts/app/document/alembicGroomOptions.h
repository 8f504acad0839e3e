#pragma once

#include "app/document/ExportOptions.h"
#include "exchange/AlembicGroomWriter.h"

#include <cstdint>

namespace velloran::app {

// The groom writer's options for an engine export (0 Unreal, 1 Unity): groups by "groupId"
// when asked, the feather settings of both; Unity alone takes the scale and the point counts
// (negative counts as 0), Unreal leaves its points and widths as evaluated.
AlembicGroomOptions alembicGroomOptions(const ExportOptions& options, int32_t engine);

} // namespace velloran::app
