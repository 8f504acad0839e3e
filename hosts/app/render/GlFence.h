#pragma once

class QOpenGLContext;
struct __GLsync;

namespace velloran::app {

// A mark in an OpenGL context's commands that tells, without waiting, whether the device has
// drawn everything before it. A context without fences finishes that work as the mark is set.
// The calls need the context current; a mark not released goes with its context.
class GlFence {
public:
    // Marks the commands so far, replacing an earlier mark, and flushes them to the device.
    void set(QOpenGLContext& context);
    // The work before the mark is drawn; true when no mark is set.
    bool passed(QOpenGLContext& context);
    void release(QOpenGLContext& context);

private:
    __GLsync* sync_ = nullptr;
};

} // namespace velloran::app
