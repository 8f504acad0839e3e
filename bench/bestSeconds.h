#pragma once

#include <cstddef>
#include <functional>

namespace velloran::bench {

// The shortest wall time of `runs` calls of `work` at that thread count (0: all), in seconds;
// the thread count is set back to all afterwards.
double bestSeconds(std::size_t threads, const std::function<void()>& work, int runs);

} // namespace velloran::bench
