/*
 * A view of 800 x 600 at ratio 1.5 gives 1200 x 900; one side of zero is enough for the fallback.
 */
#include "app/window/imageSaveSize.h"

#include <cmath>

namespace velloran::app {

QSize imageSaveSize(QSize viewSize, double devicePixelRatio) {
    const QSize pixels(int(std::lround(viewSize.width() * devicePixelRatio)),
                       int(std::lround(viewSize.height() * devicePixelRatio)));
    return pixels.isEmpty() ? QSize(1280, 720) : pixels;
}

} // namespace velloran::app
