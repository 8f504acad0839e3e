/*
 * Holds the table of OpenGL functions that the GPU code calls through pointers, and declares the
 * functions that fill it and check the version. One macro list drives the table: GLFunctions
 * expands it into members, and loadGLFunctions expands it again into lookups by name, so an entry
 * added to the list gets both and the two cannot drift apart. The usual order is to check the
 * version first, which needs no table and yields a readable message, then to load the table and
 * call through it. The lookups and the calls concern the context current on the calling thread.
 */
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace velloran::gpu::detail {

// Every OpenGL 4.5 entry point the engine calls, by its name without "gl".
#define VELLORAN_GL_FUNCTIONS(X)                                                                   \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                           \
    X(PFNGLGETINTEGER64VPROC, GetInteger64v)                                                       \
    X(PFNGLGETSTRINGPROC, GetString)                                                               \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                 \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                               \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                         \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                             \
    X(PFNGLISPROGRAMPROC, IsProgram)                                                               \
    X(PFNGLPROGRAMPARAMETERIPROC, ProgramParameteri)                                               \
    X(PFNGLGETPROGRAMBINARYPROC, GetProgramBinary)                                                 \
    X(PFNGLPROGRAMBINARYPROC, ProgramBinary)                                                       \
    X(PFNGLDISPATCHCOMPUTEPROC, DispatchCompute)                                                   \
    X(PFNGLMEMORYBARRIERPROC, MemoryBarrier)                                                       \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                                                     \
    X(PFNGLBINDBUFFERRANGEPROC, BindBufferRange)                                                   \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                       \
    X(PFNGLCREATEBUFFERSPROC, CreateBuffers)                                                       \
    X(PFNGLNAMEDBUFFERSTORAGEPROC, NamedBufferStorage)                                             \
    X(PFNGLNAMEDBUFFERSUBDATAPROC, NamedBufferSubData)                                             \
    X(PFNGLGETNAMEDBUFFERSUBDATAPROC, GetNamedBufferSubData)                                       \
    X(PFNGLGETNAMEDBUFFERPARAMETERI64VPROC, GetNamedBufferParameteri64v)                           \
    X(PFNGLCOPYNAMEDBUFFERSUBDATAPROC, CopyNamedBufferSubData)                                     \
    X(PFNGLMAPNAMEDBUFFERRANGEPROC, MapNamedBufferRange)                                           \
    X(PFNGLGENQUERIESPROC, GenQueries)                                                             \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries)                                                       \
    X(PFNGLQUERYCOUNTERPROC, QueryCounter)                                                         \
    X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)                                           \
    X(PFNGLGETQUERYOBJECTIVPROC, GetQueryObjectiv)                                                 \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                               \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                                     \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                                             \
    X(PFNGLGETINTEGERI_VPROC, GetIntegeri_v)                                                       \
    X(PFNGLGETINTEGER64I_VPROC, GetInteger64i_v)                                                   \
    X(PFNGLBINDIMAGETEXTUREPROC, BindImageTexture)                                                 \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                                             \
    X(PFNGLISBUFFERPROC, IsBuffer)                                                                 \
    X(PFNGLFLUSHPROC, Flush)                                                                       \
    X(PFNGLFINISHPROC, Finish)                                                                     \
    X(PFNGLCLEARNAMEDBUFFERDATAPROC, ClearNamedBufferData)                                         \
    X(PFNGLCREATETEXTURESPROC, CreateTextures)                                                     \
    X(PFNGLTEXTURESTORAGE2DPROC, TextureStorage2D)                                                 \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                     \
    X(PFNGLGETTEXTUREIMAGEPROC, GetTextureImage)

// A plain set of addresses that owns nothing, so copying it is cheap and destroying it frees
// nothing in the driver. Every pointer starts null. After loadGLFunctions returns true all the
// members from the list are set; after false some may be set and others null, so the table as a
// whole is not usable. MaxShaderCompilerThreads may be null even after success and must be tested
// before a call, as GLKernelPrograms does when it decides whether compiles can run in parallel.
struct GLFunctions {
// Turns one list entry into one member: X(PFNGLFLUSHPROC, Flush) becomes a pointer of type
// PFNGLFLUSHPROC named Flush, called as gl.Flush(). The semicolon is part of the macro because the
// list puts nothing between its entries. It is undefined right after use, so that the helper name
// does not reach the files that include this header.
#define VELLORAN_GL_MEMBER(type, name) type name = nullptr;
    // Being in the list makes a function mandatory, since loadGLFunctions fails if a single one is
    // missing. That is why the optional function below is declared by hand: in the list, it would
    // shut out every driver without parallel compilation.
    VELLORAN_GL_FUNCTIONS(VELLORAN_GL_MEMBER)
#undef VELLORAN_GL_MEMBER
    // Set only when the driver offers parallel shader compilation.
    PFNGLMAXSHADERCOMPILERTHREADSKHRPROC MaxShaderCompilerThreads = nullptr;
};

// "GPU preview: OpenGL <major>.<minor> (the kernels need 4.5)" below 4.5, else empty.
std::string glVersionMessage(GLint major, GLint minor);

// The current context's version check: the message above, or "GPU preview: OpenGL compute
// functions missing" without glGetIntegerv; empty when it passes.
std::string checkGLVersion();

// Fetches every entry point through the platform; false when any is missing (a null address
// or 1, 2, 3 or all bits set). Looks up the parallel compile extensions only by name.
bool loadGLFunctions(GLFunctions& gl);

} // namespace velloran::gpu::detail
