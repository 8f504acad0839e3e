#pragma once

#include "brush/prepareParamMap.h"

#include <string>

namespace velloran {

class StrokeHost;
struct BrushToolSettings;

// Finds or makes the map node.param reads (committing the new graph and maps as one edit
// labelled "map <node>.<param>" when the graph has to change) and picks it for the Paint brush
// at value 1. Throws what prepareParamMap throws, and "the stroke was not committed: <read
// error>" when the graph or the maps failed to read; the settings are unchanged then.
ParamPaintSetup newParamPaintMap(StrokeHost& host, BrushToolSettings& settings,
                                 const std::string& node, const std::string& param);

} // namespace velloran
