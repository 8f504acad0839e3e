/*
 * Holds the one set of functions through which the process finds its current OpenGL context and
 * entry points. It starts with EGL and GLX, and setGLPlatform overwrites it in place, so a
 * reference from glPlatform sees the replacement.
 */
#include "gpu/GLPlatform.h"

#include "gpu/detail/EGLWorker.h"

#include <EGL/egl.h>
#include <GL/glx.h>

namespace velloran::gpu {

namespace {

// EGL first: surfaceless and headless contexts are EGL ones; GLX serves X11 windows.
GLPlatform systemPlatform() {
    return GLPlatform{[]() -> void* {
                          if (EGLContext context = eglGetCurrentContext();
                              context != EGL_NO_CONTEXT)
                              return context;
                          return glXGetCurrentContext();
                      },
                      [](const char* name) -> void* {
                          // Checked at each lookup, so names are resolved by the same library that
                          // currentContext took its handle from.
                          if (eglGetCurrentContext() != EGL_NO_CONTEXT)
                              return reinterpret_cast<void*>(eglGetProcAddress(name));
                          return reinterpret_cast<void*>(
                              glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
                      },
                      &detail::makeEGLWorker};
}

GLPlatform& platformInUse() {
    static GLPlatform platform = systemPlatform();
    return platform;
}

} // namespace

const GLPlatform& glPlatform() { return platformInUse(); }

void setGLPlatform(GLPlatform platform) {
    // A missing makeWorker is accepted, but without either of the other two the whole default set
    // is used.
    if (!platform.currentContext || !platform.getProcAddress)
        platform = systemPlatform();
    platformInUse() = std::move(platform);
}

} // namespace velloran::gpu
