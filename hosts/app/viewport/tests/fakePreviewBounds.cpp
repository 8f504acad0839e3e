// Compiled without Qt: the GPU planner's headers name a member `slots`, Qt's keyword macro.
#include "gpu/conservativeBounds.h"
#include "viewportFixtures.h"

namespace velloran::app {

gpu::LookBounds FakePreview::writtenBounds() const { return {}; }

} // namespace velloran::app
