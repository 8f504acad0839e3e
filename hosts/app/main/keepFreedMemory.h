#pragma once

namespace velloran::app {

// Lets the C library keep up to 64 MB of freed memory at the top of each heap for the next
// allocations instead of handing it back to the system at once, and serve requests below 32 MB
// from its heaps. A CPU rasteriser allocates and frees its bins every frame: handed back and
// faulted in again, they cost up to a third of a lines frame. Leaves the library's defaults when
// the user tuned it (GLIBC_TUNABLES names a glibc.malloc setting) or it is not the GNU one.
void keepFreedMemory();
// Whether GLIBC_TUNABLES names a glibc.malloc setting, which keepFreedMemory then leaves alone.
bool allocatorTunedByUser();

} // namespace velloran::app
