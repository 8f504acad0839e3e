#pragma once

#include <QOpenGLWidget>

#include <functional>

namespace velloran::app {

// The QOpenGLWidget a composed RhiWidget shows its frames through: a child filling its owner,
// taking no input (the owner gets it), that hands its context's start and its paints to the
// owner.
class RhiWidgetSurface : public QOpenGLWidget {
public:
    struct Hooks {
        std::function<void()> initialized; // its context was made, current
        std::function<void()> painted;     // a paint, its context current
    };

    RhiWidgetSurface(QWidget* owner, Hooks hooks);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    Hooks hooks_;
};

} // namespace velloran::app
