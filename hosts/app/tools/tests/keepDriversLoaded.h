#pragma once

namespace velloran::app::toolstest {

// Keeps every library loaded so far loaded to the end of the process. Mesa's drivers keep
// allocations for the life of the process; unloaded with the last GL context, those read as
// leaks without a usable stack. Called by tests that made a QRhi; ours stay checked.
void keepDriversLoaded();

} // namespace velloran::app::toolstest
