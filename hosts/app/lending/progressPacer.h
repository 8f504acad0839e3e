#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran::app {

// When a long command's progress display is worth redrawing: laying a panel's text out for every
// frame of a quick export would cost as much as the export itself, while the eye needs no more
// than one change per screen refresh. The first and the last report are always shown.
class ProgressPacer {
public:
    static constexpr int64_t intervalMs = 16;

    // `nowMs` from one steady clock for all calls.
    bool due(std::size_t done, std::size_t total, int64_t nowMs);

private:
    bool shownOnce_ = false;
    int64_t lastShownMs_ = 0;
};

} // namespace velloran::app
