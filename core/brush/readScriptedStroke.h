#pragma once

#include "strands/Vec3f.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace velloran {

// A point of the view in pixels, x to the right and y down.
struct StrokePixel {
    double x = 0.0;
    double y = 0.0;
};

// A stroke of the command line: its points in pixels of the view and the keys held.
struct ScriptedStrokePixels {
    std::vector<StrokePixel> points;
    bool ctrl = false;
    bool shift = false;
};

// Where a world point lies in the view; false behind the camera.
using StrokeProjection = std::function<bool(const Vec3f& point, StrokePixel& pixel)>;

// The stroke of a --stroke or --stroke-world text. Between white space, leading "ctrl:", "shift:"
// and "world:" tokens set their flags, "x,y" tokens are pixels and, after "world:", "x,y,z"
// tokens are world points placed by `project`; a number that does not read is 0. Otherwise the
// message of the first token that fails, without the program's "Velloran: " prefix:
// "--stroke takes \"x,y x,y ...\", got <token>" for any other token, "--stroke-world: <token> is
// behind the camera" for a world point `project` refuses.
std::variant<ScriptedStrokePixels, std::string> readScriptedStroke(const std::string& text,
                                                                   const StrokeProjection& project);

} // namespace velloran
