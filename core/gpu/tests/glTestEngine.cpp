/*
 * Supplies the OpenGL look engine to tests that ask for an engine through makeTestEngine().
 */
#include "testEngine.h"

#include "gpu/GLLookEngine.h"

namespace velloran::gpu::test {

std::unique_ptr<LookEngine> makeTestEngine() { return createGLLookEngine(); }

} // namespace velloran::gpu::test
