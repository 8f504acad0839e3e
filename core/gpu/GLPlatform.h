#pragma once

#include <functional>

namespace velloran::gpu {

// How the OpenGL engine reaches the context current on the calling thread: its handle (null
// when none is current) and entry points by name (null when unknown). Every GL function the
// engine calls comes through getProcAddress. The default uses EGL, else GLX; an application
// drawing through its own toolkit injects that toolkit's two functions instead.
struct GLPlatform {
    std::function<void*()> currentContext;
    std::function<void*(const char*)> getProcAddress;
};

// The platform in use: the injected one, else EGL when an EGL context is current, else GLX.
const GLPlatform& glPlatform();

// Replaces the platform for engines made from now on; an empty function restores the default.
// Call it on the context's thread before making an engine.
void setGLPlatform(GLPlatform platform);

} // namespace velloran::gpu
