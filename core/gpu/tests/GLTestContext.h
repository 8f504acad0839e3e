#pragma once

#include <memory>
#include <string>

namespace velloran::gpu::test {

// An OpenGL 4.5 core context made current for one test: EGL surfaceless (Mesa), else GLX on
// the display. ok() is false with the reason when neither can be made; GPU tests then fail
// with that reason rather than pass by skipping.
class GLTestContext {
public:
    GLTestContext();
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool ok() const { return ok_; }
    const std::string& reason() const { return reason_; }
    // Makes no context current on this thread (the context stays alive).
    void release();
    void makeCurrent();

    struct Native; // the EGL or GLX objects

private:
    std::unique_ptr<Native> native_;
    bool ok_ = false;
    std::string reason_;
};

} // namespace velloran::gpu::test
