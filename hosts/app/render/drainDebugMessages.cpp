#include "app/render/drainDebugMessages.h"

namespace velloran::app {

// Only the Direct3D back ends keep their debug layer's messages for the caller to fetch, and Qt
// 6.4 on this platform has none: every frame's call ends here.
void drainDebugMessages(QRhi*) {}

} // namespace velloran::app
