/*
 * Raises each side separately: 100 x 500 gives a 320 x 500 window but stays 100 x 500 as a view.
 */
#include "app/main/RunOptions.h"

#include <algorithm>

namespace velloran::app {

QSize RunOptions::viewSize() const { return QSize(std::max(width, 16), std::max(height, 16)); }

QSize RunOptions::shownWindowSize() const {
    return QSize(std::max(width, 320), std::max(height, 240));
}

} // namespace velloran::app
