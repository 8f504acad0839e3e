#pragma once

#include <cstdint>

namespace velloran::app {

// How much wider look-dev draws each strand of a preview that shows `shown` of `full` strands,
// so that the thinned hair covers what the whole groom would: full / shown, at most 8 (thinner
// previews stay lighter rather than turn to ribbons); 1 when nothing was thinned or a count is
// unknown (0).
float coverageWidthScale(uint64_t shown, uint64_t full);

} // namespace velloran::app
