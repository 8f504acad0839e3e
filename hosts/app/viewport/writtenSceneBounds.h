#pragma once

#include "app/lookdev/SceneBounds.h"

namespace velloran::app {

class GpuPreviewHook;

// The box of the points the preview's last run wrote, as the look-dev renderer takes it.
SceneBounds writtenSceneBounds(const GpuPreviewHook& preview);

} // namespace velloran::app
