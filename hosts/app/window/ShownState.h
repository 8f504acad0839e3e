#pragma once

#include "app/window/ShownCards.h"
#include "display/DisplaySettings.h"

#include <memory>
#include <string>
#include <vector>

namespace velloran::app {

struct Surface;

// What the main window shows besides the groom's result, which its views and its offscreen
// drawing read.
struct ShownState {
    // The node whose output the view shows; empty for the Output.
    std::string viewNode;
    // The props and eyes, in the order they were added.
    std::vector<std::shared_ptr<Surface>> surfaces;
    DisplaySettings display;
    ShownCards cards;
    bool lookdevOn = true;
    // The brush's symmetry before it was switched off, brought back when it is switched on.
    std::string lastSymmetry = "x";
    // The view was framed on the shown groom's first result; a new groom is framed again.
    bool framedOnce = false;
};

} // namespace velloran::app
