#pragma once

namespace velloran::bench {

// Resets the process's peak resident size to its current one (Linux 4.0 and later).
void resetPeakRss();

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in megabytes; 0 when it is absent.
double statusMegabytes(const char* key);

} // namespace velloran::bench
