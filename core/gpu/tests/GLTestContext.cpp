/*
 * Tries EGL on the surfaceless platform first, then GLX on the default X display, and makes the
 * new context current on the calling thread. Both makers write each handle into Native as they
 * obtain it and return an empty string on success, or else the step that failed. The constructor
 * turns these strings into ok_ and reason_. release, makeCurrent and the destructor look at which
 * handles are set, not at ok_, so a context that was only partly set up is still torn down.
 */
#include "GLTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>

namespace velloran::gpu::test {

struct GLTestContext::Native {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    Display* x = nullptr;
    GLXContext glx = nullptr;
    GLXPbuffer pbuffer = 0;
};

namespace {

std::string makeEgl(GLTestContext::Native& n) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return "EGL: no eglGetPlatformDisplayEXT";
    // The surfaceless platform needs neither an X server nor a window, so this path also works on
    // a headless machine.
    n.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (n.display == EGL_NO_DISPLAY || !eglInitialize(n.display, nullptr, nullptr))
        return "EGL: no surfaceless display";
    // EGL starts each thread with OpenGL ES bound, so without this call eglCreateContext would not
    // create a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API))
        return "EGL: no desktop OpenGL";
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config is given because no surface is ever attached: the context is made current with
    // EGL_NO_SURFACE for both draw and read. It therefore has no default framebuffer to draw into.
    n.context = eglCreateContext(n.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (n.context == EGL_NO_CONTEXT)
        return "EGL: no OpenGL 4.5 core context";
    if (!eglMakeCurrent(n.display, EGL_NO_SURFACE, EGL_NO_SURFACE, n.context))
        return "EGL: the context cannot be made current";
    return std::string();
}

std::string makeGlx(GLTestContext::Native& n) {
    n.x = XOpenDisplay(nullptr);
    if (!n.x)
        return "GLX: no display";
    const int config[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(n.x, DefaultScreen(n.x), config, &count);
    if (!configs || count == 0)
        return "GLX: no pbuffer configuration";
    using CreateContext = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
    auto create = reinterpret_cast<CreateContext>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    const int attributes[] = {0x2091, 4, 0x2092, 5, 0x9126, 0x1, None}; // 4.5 core
    n.glx = create ? create(n.x, configs[0], nullptr, True, attributes) : nullptr;
    // The 1 x 1 pbuffer is there only to give glXMakeContextCurrent a drawable; nothing depends on
    // its size.
    const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    if (n.glx)
        n.pbuffer = glXCreatePbuffer(n.x, configs[0], size);
    // The caller owns the array from glXChooseFBConfig. It is freed after the last use of
    // configs[0] and before the returns below, so both the failing and the successful path release
    // it.
    XFree(configs);
    if (!n.glx)
        return "GLX: no OpenGL 4.5 core context";
    if (!glXMakeContextCurrent(n.x, n.pbuffer, n.pbuffer, n.glx))
        return "GLX: the context cannot be made current";
    return std::string();
}

} // namespace

GLTestContext::GLTestContext() : native_(std::make_unique<Native>()) {
    const std::string egl = makeEgl(*native_);
    if (egl.empty()) {
        ok_ = true;
        return;
    }
    const std::string glx = makeGlx(*native_);
    ok_ = glx.empty();
    if (!ok_)
        reason_ = "no OpenGL 4.5 context: " + egl + "; " + glx;
}

void GLTestContext::release() {
    if (native_->context != EGL_NO_CONTEXT)
        eglMakeCurrent(native_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (native_->glx)
        glXMakeContextCurrent(native_->x, None, None, nullptr);
}

void GLTestContext::makeCurrent() {
    if (native_->context != EGL_NO_CONTEXT)
        eglMakeCurrent(native_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, native_->context);
    else if (native_->glx)
        glXMakeContextCurrent(native_->x, native_->pbuffer, native_->pbuffer, native_->glx);
}

GLTestContext::~GLTestContext() {
    // A context destroyed while current lives on until it stops being current, so it is released
    // first. The X connection closes last because the GLX calls before it still use it.
    release();
    if (native_->context != EGL_NO_CONTEXT)
        eglDestroyContext(native_->display, native_->context);
    if (native_->glx) {
        if (native_->pbuffer)
            glXDestroyPbuffer(native_->x, native_->pbuffer);
        glXDestroyContext(native_->x, native_->glx);
    }
    if (native_->x)
        XCloseDisplay(native_->x);
}

} // namespace velloran::gpu::test
