#include "app/render/RhiWidgetSurface.h"

#include <utility>

namespace velloran::app {

RhiWidgetSurface::RhiWidgetSurface(QWidget* owner, Hooks hooks)
    : QOpenGLWidget(owner), hooks_(std::move(hooks)) {
    // A paint that leaves its frame to later steps draws nothing into the widget, which must go
    // on showing the last frame: by default Qt clears the framebuffer before each paint.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void RhiWidgetSurface::initializeGL() { hooks_.initialized(); }

void RhiWidgetSurface::paintGL() { hooks_.painted(); }

} // namespace velloran::app
