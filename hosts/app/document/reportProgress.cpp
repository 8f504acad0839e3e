/*
 * Tests the callback before calling it, so an empty one is skipped.
 */
#include "app/document/reportProgress.h"

namespace velloran::app {

bool reportProgress(const ExportProgress& progress, std::size_t done, std::size_t total) {
    return !progress || progress(done, total);
}

} // namespace velloran::app
