#pragma once

#include <functional>

namespace velloran::detail {

// Runs the work so that a thread waiting inside its parallel loops takes no other task of the
// pool meanwhile: work done under a lock that such a task would take again cannot deadlock.
void runIsolated(const std::function<void()>& work);

} // namespace velloran::detail
