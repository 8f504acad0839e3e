// The GPU tests free llvmpipe's large buffers through the sanitizer's quarantine, which then
// holds gigabytes per process (6.5 GB for one hair-grid case at the default 256 MB, against
// 0.2 GB without the sanitizer) and runs concurrent tests out of memory. A small quarantine
// still catches uses after free in our own code.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
