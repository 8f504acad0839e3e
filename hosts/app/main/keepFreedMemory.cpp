#include "app/main/keepFreedMemory.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velloran::app {

bool allocatorTunedByUser() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::strstr(tunables, "glibc.malloc.");
}

void keepFreedMemory() {
#if defined(__GLIBC__)
    if (allocatorTunedByUser())
        return;
    // The largest values glibc's own sliding thresholds reach; set at once, a frame's bins
    // neither go back at its end nor come from fresh pages at the next one's start.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace velloran::app
