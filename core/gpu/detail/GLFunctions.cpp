/*
 * Looks up OpenGL functions through the platform's loader and checks that the context is new
 * enough. checkGLVersion fetches the one function it needs by itself, so it works before
 * loadGLFunctions has filled the table. Both need a current context.
 */
#include "gpu/detail/GLFunctions.h"

#include "gpu/GLPlatform.h"

#include <cstdint>
#include <cstring>

namespace velloran::gpu::detail {

namespace {

void* entryPoint(const char* name) {
    void* address = glPlatform().getProcAddress(name);
    const auto bits = reinterpret_cast<uintptr_t>(address);
    // Some loaders answer unknown names with these instead of null.
    if (bits <= 3 || bits == ~uintptr_t{0})
        return nullptr;
    return address;
}

template <class Function>
bool fetch(Function& function, const char* name) {
    function = reinterpret_cast<Function>(entryPoint(name));
    return function != nullptr;
}

} // namespace

std::string glVersionMessage(GLint major, GLint minor) {
    // 4.5, 4.6 and 5.0 pass with an empty string; 4.3 gets the message.
    if (major > 4 || (major == 4 && minor >= 5))
        return std::string();
    return "GPU preview: OpenGL " + std::to_string(major) + "." + std::to_string(minor) +
           " (the kernels need 4.5)";
}

std::string checkGLVersion() {
    PFNGLGETINTEGERVPROC getIntegerv = nullptr;
    if (!fetch(getIntegerv, "glGetIntegerv"))
        return "GPU preview: OpenGL compute functions missing";
    // A context too old to know these queries leaves the zeros, which fail the check.
    GLint major = 0;
    GLint minor = 0;
    getIntegerv(GL_MAJOR_VERSION, &major);
    getIntegerv(GL_MINOR_VERSION, &minor);
    return glVersionMessage(major, minor);
}

bool loadGLFunctions(GLFunctions& gl) {
    bool complete = true;
// The fetch comes before the &&, so a missing entry does not keep the later ones from being looked
// up.
#define VELLORAN_GL_FETCH(type, name) complete = fetch(gl.name, "gl" #name) && complete;
    VELLORAN_GL_FUNCTIONS(VELLORAN_GL_FETCH)
#undef VELLORAN_GL_FETCH
    if (!complete)
        return false;
    // The table is complete from here on, so its own pointers can be called.
    GLint extensions = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const auto* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, i));
        if (!name)
            continue;
        // The first listed extension whose function is found ends the search. With neither, the
        // pointer stays null and loading still succeeds.
        if (std::strcmp(name, "GL_KHR_parallel_shader_compile") == 0 &&
            fetch(gl.MaxShaderCompilerThreads, "glMaxShaderCompilerThreadsKHR"))
            break;
        if (std::strcmp(name, "GL_ARB_parallel_shader_compile") == 0 &&
            fetch(gl.MaxShaderCompilerThreads, "glMaxShaderCompilerThreadsARB"))
            break;
    }
    return true;
}

} // namespace velloran::gpu::detail
