#pragma once

#include <cstdint>

namespace velloran::app {

// The threads a background runner gives each job: three quarters of the hardware threads
// (integer division), at least 1, so the user-interface thread keeps a core. 0 (unknown) gives 1.
uint64_t runnerThreadCount(unsigned hardwareThreads);

} // namespace velloran::app
