#pragma once

#include "gpu/GLWorker.h"

#include <functional>
#include <memory>

namespace velloran::gpu {

// How the OpenGL engine reaches the context current on the calling thread: its handle (null
// when none is current) and entry points by name (null when unknown). Every GL function the
// engine calls comes through getProcAddress. makeWorker, called with the context current, makes
// a worker sharing it, or returns null; without one the kernels compile on the context's own
// thread. The default uses EGL, else GLX (which has no worker); an application drawing through
// its own toolkit injects that toolkit's functions instead.
struct GLPlatform {
    std::function<void*()> currentContext;
    std::function<void*(const char*)> getProcAddress;
    std::function<std::unique_ptr<GLWorker>()> makeWorker;
};

// The platform in use: the injected one, else EGL when an EGL context is current, else GLX.
const GLPlatform& glPlatform();

// Replaces the platform for engines made from now on; an empty function restores the default.
// Call it on the context's thread before making an engine.
void setGLPlatform(GLPlatform platform);

} // namespace velloran::gpu
