#pragma once

#include "app/render/OffscreenTarget.h"
#include "app/viewport/GroomRenderer.h"

#include <QSize>

#include <memory>

namespace velloran::app {

// The main window's kept offscreen drawing: a target with a QRhi of its own and a renderer of
// its own. The renderer's GPU objects belong to the target's QRhi, so they go first.
class OffscreenView {
public:
    // Makes the target (and its QRhi) at the size, with one sample.
    explicit OffscreenView(QSize size);
    ~OffscreenView();
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    // A texture render target on a device that draws (the Null back end draws nothing).
    bool usable() const;

    std::unique_ptr<GroomRenderer> renderer;
    std::unique_ptr<OffscreenTarget> target;
};

} // namespace velloran::app
