#pragma once

#include "app/render/OffscreenTarget.h"
#include "app/viewport/GroomRenderer.h"

#include <memory>

namespace velloran::app {

// What scripted renders, image saves and benchmarks draw with: a renderer of its own on a
// target without a window. The renderer goes first, while its target's device still exists.
struct OffscreenRenderer {
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<GroomRenderer> renderer;
};

} // namespace velloran::app
