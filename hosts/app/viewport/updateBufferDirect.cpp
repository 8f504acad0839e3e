/*
 * Returns false without touching the buffer, so the caller still has to upload.
 */
#include "app/viewport/updateBufferDirect.h"

namespace velloran::app {

bool updateBufferDirect(QRhi*, QRhiBuffer*, const void*, uint64_t) { return false; }

} // namespace velloran::app
