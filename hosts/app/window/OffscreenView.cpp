/*
 * Builds an offscreen renderer with its target, and tells whether that target can draw.
 */
#include "app/window/OffscreenView.h"

#include <QtGui/private/qrhi_p.h>

namespace velloran::app {

OffscreenView::OffscreenView(QSize size)
    : renderer(std::make_unique<GroomRenderer>()),
      target(std::make_unique<OffscreenTarget>(size, nullptr, 1)) {}

OffscreenView::~OffscreenView() {
    renderer->releaseResources();
    renderer.reset();
    target.reset();
}

bool OffscreenView::usable() const {
    // The target is tested first, so its device is not asked for without one.
    return target->renderTarget() && target->rhi()->backend() != QRhi::Null;
}

} // namespace velloran::app
