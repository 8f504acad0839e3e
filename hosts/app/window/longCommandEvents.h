#pragma once

#include <atomic>

namespace velloran::app {

// The shared step of a long command's progress callback: processes the pending events of every
// kind for at most 5 ms without waiting for more, then answers whether to go on (false once a
// cancel was asked meanwhile or before).
bool eventsThenContinue(const std::atomic<bool>& cancelRequested);

} // namespace velloran::app
