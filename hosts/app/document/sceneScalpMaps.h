#pragma once

#include "fields/ScalpMaps.h"

#include <functional>
#include <string>

namespace velloran {
struct GroomFile;
} // namespace velloran

namespace velloran::app {

// The scalp maps a groom file holds, as its session reads them: texture maps whose channel count
// the file's records do not give as 4 get it from their image, found through `resolve`. Never
// throws for an image it cannot read: the record's count stays.
ScalpMaps sceneScalpMaps(const GroomFile& file,
                         const std::function<std::string(const std::string&)>& resolve);

} // namespace velloran::app
