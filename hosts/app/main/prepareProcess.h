#pragma once

namespace velloran::app {

// What must be in place before the application object exists: the allocator keeps freed memory
// (keepFreedMemory); any argument that is exactly "--ui-screenshot" (even as another option's
// value) sets QT_ENABLE_HIGHDPI_SCALING to "0" unless it is set, so that screenshots have the
// requested pixels; the default surface format becomes the application's, with a swap interval
// of 0 when VELLORAN_APP_NO_VSYNC reads as a non-zero integer (unset or not a number: 0).
void prepareProcess(int argc, char** argv);

} // namespace velloran::app
