/*
 * Turns Direct3D 11 creation calls into OpenGL objects wrapped in COM-style classes. A creation
 * call first settles its operation name, asks the layer hooks for an injected failure, checks its
 * arguments, and only then makes the GL object and wraps it. Its outcome goes through created,
 * refused or broken, which keep the hooks' call log complete on success and failure alike. The
 * function table and limits are loaded once per device and shared with the objects that need them,
 * so the context must be current before the device is made.
 */
#include "gpu/d3d11/GLDevice.h"

#include "gpu/GLLookEngine.h"
#include "gpu/GLPlatform.h"
#include "gpu/d3d11/GLContext.h"
#include "gpu/d3d11/GLObjects.h"
#include "gpu/d3d11/descChecks.h"

#include <algorithm>
#include <string>

namespace velloran::gpu::d3d11 {

namespace {

using detail::ByteRange;
using detail::GLBuffer;
using detail::GLComputeShader;
using detail::GLQuery;
using detail::GLShaderResourceView;
using detail::GLTexture;
using detail::GLUnorderedAccessView;
using detail::SharedGLState;

// Raw views count in 32-bit elements. The 64-bit type also makes the products in rawRange 64-bit,
// so a large UINT element index cannot wrap.
constexpr uint64_t rawElementBytes = 4;

// Runs before the description is checked, so null must be accepted here. Staging is tested first
// and wins over a constant-buffer bind flag.
std::string bufferOperation(const D3D11_BUFFER_DESC* desc) {
    if (desc && desc->Usage == D3D11_USAGE_STAGING)
        return "CreateBuffer (staging)";
    if (desc && (desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER))
        return "CreateBuffer (constants)";
    return "CreateBuffer";
}

// Whatever is not the float format becomes GL_RGBA8, so call this only once textureProblem has
// accepted the description.
GLenum textureFormat(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_R32G32B32A32_FLOAT ? GL_RGBA32F : GL_RGBA8;
}

// Logs the Create* call and hands the new object (or null) to the caller.
template <class Interface>
HRESULT created(const std::string& operation, Interface* object, Interface** to) {
    // The serial ties this log entry to later dispatches that use the object. `to` must already be
    // known to be non-null, and the object's initial reference passes to the caller without
    // another AddRef.
    layerHooks().record({.operation = operation, .created = serialOf(object)});
    *to = object;
    return S_OK;
}

// Logs the call with a created serial of 0 and leaves the caller's output pointer as it was.
HRESULT refused(const std::string& operation, HRESULT code) {
    layerHooks().record({.operation = operation});
    return code;
}

// A broken rule: logged as a debug device would, and the call fails with E_INVALIDARG.
HRESULT broken(const std::string& operation, const std::string& problem) {
    layerHooks().violation(operation + ": " + problem);
    return refused(operation, E_INVALIDARG);
}

// GL's length counts the terminating zero, and is 0 when there is no log. Allocating at least one
// zeroed byte keeps the buffer a valid string in that case, and returning through c_str() drops
// the terminator from the result.
std::string compileLog(const gpu::detail::GLFunctions& gl, GLuint shader) {
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.GetShaderInfoLog(shader, length, nullptr, log.data());
    return log.c_str();
}

std::string linkLog(const gpu::detail::GLFunctions& gl, GLuint program) {
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.GetProgramInfoLog(program, length, nullptr, log.data());
    return log.c_str();
}

// The linked program of a compute shader's text, or 0 with the driver's log in `problem`.
GLuint linkComputeProgram(const gpu::detail::GLFunctions& gl, const char* text, GLint length,
                          std::string& problem) {
    // The shader object is needed only until the link, so both paths delete it. The log has to be
    // read before the deletion, as it goes away with the object.
    const GLuint shader = gl.CreateShader(GL_COMPUTE_SHADER);
    gl.ShaderSource(shader, 1, &text, &length);
    gl.CompileShader(shader);
    GLint status = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        problem = "the shader does not compile: " + compileLog(gl, shader);
        gl.DeleteShader(shader);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, shader);
    gl.LinkProgram(program);
    // The shader is still attached, so GL only marks it for deletion and frees it together with
    // the program.
    gl.DeleteShader(shader);
    gl.GetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        problem = "the shader does not link: " + linkLog(gl, program);
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// The GL-backed device. Objects it makes hold their own share of the state or a reference to their
// resource, so they can outlive the device.
class GLDevice final : public detail::Object<ID3D11Device> {
public:
    // The context is built from state_, not from the parameter, which has been moved from by then.
    // This relies on state_ being declared before context_.
    explicit GLDevice(SharedGLState state)
        : state_(std::move(state)), context_(detail::createGLContext(state_)) {}

    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                         ID3D11Buffer** buffer) override {
        const std::string operation = bufferOperation(desc);
        // Entering before the argument checks means that a call with bad arguments still counts
        // towards an injected failure, and that an injected failure leaves no GL name behind.
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return refused(operation, code);
        if (!desc || !buffer)
            return broken(operation, "needs a description and a place for the buffer");
        if (const std::string problem = detail::bufferProblem(*desc); !problem.empty())
            return broken(operation, problem);
        if (initialData && !initialData->pSysMem)
            return broken(operation, "the initial data has no bytes");
        const auto& gl = state_->gl;
        GLuint name = 0;
        gl.CreateBuffers(1, &name);
        // The storage is immutable in size, and GL_DYNAMIC_STORAGE_BIT is what permits later
        // glNamedBufferSubData updates. With initial data, ByteWidth bytes are read from pSysMem,
        // so the caller must supply at least that many.
        gl.NamedBufferStorage(name, desc->ByteWidth, initialData ? initialData->pSysMem : nullptr,
                              GL_DYNAMIC_STORAGE_BIT);
        // Direct3D's new buffers read as zeros; clearing on the GPU spares a host copy of zeros.
        if (!initialData)
            gl.ClearNamedBufferData(name, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);
        return created<ID3D11Buffer>(operation, new GLBuffer(state_, *desc, name), buffer);
    }

    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                            const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture2D** texture) override {
        const std::string operation = "CreateTexture2D";
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return refused(operation, code);
        if (!desc || !texture)
            return broken(operation, "needs a description and a place for the texture");
        if (const std::string problem = detail::textureProblem(*desc); !problem.empty())
            return broken(operation, problem);
        // The engine's textures are written by kernels only.
        if (initialData)
            return broken(operation, "initial data for textures is not supported");
        const auto& gl = state_->gl;
        GLuint name = 0;
        gl.CreateTextures(GL_TEXTURE_2D, 1, &name);
        // Allocates a single mip level whose size and format cannot change afterwards.
        gl.TextureStorage2D(name, 1, textureFormat(desc->Format), static_cast<GLsizei>(desc->Width),
                            static_cast<GLsizei>(desc->Height));
        return created<ID3D11Texture2D>(operation, new GLTexture(state_, *desc, name), texture);
    }

    HRESULT CreateShaderResourceView(ID3D11Resource* resource,
                                     const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** view) override {
        const std::string operation = "CreateShaderResourceView";
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return refused(operation, code);
        // The cast gives null for a null resource as well as for a texture, so one test below
        // covers both.
        auto* buffer = dynamic_cast<GLBuffer*>(resource);
        if (!buffer || !desc || !view)
            return broken(operation, "needs a buffer, a raw view description and a place for it");
        const std::string problem = detail::shaderResourceViewProblem(*desc, buffer->desc());
        if (!problem.empty())
            return broken(operation, problem);
        const ByteRange range = rawRange(desc->BufferEx.FirstElement, desc->BufferEx.NumElements);
        // Refused without a violation: the description has passed Direct3D's rules, and only
        // OpenGL's binding limits stand in the way. Checking here makes the failure appear at
        // creation and not at a later dispatch.
        if (!bindable(range))
            return refused(operation, E_INVALIDARG);
        return created<ID3D11ShaderResourceView>(
            operation, new GLShaderResourceView(Ref<GLBuffer>::shared(buffer), *desc, range), view);
    }

    HRESULT CreateUnorderedAccessView(ID3D11Resource* resource,
                                      const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                      ID3D11UnorderedAccessView** view) override {
        // Textures branch off before enter, because they are logged under another operation name.
        // Entering first would count one call under both names.
        if (auto* texture = dynamic_cast<GLTexture*>(resource))
            return createTextureAccessView(texture, desc, view);
        const std::string operation = "CreateUnorderedAccessView";
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return refused(operation, code);
        auto* buffer = dynamic_cast<GLBuffer*>(resource);
        if (!buffer || !desc || !view)
            return broken(operation, "needs a resource, a view description and a place for it");
        const std::string problem = detail::bufferAccessViewProblem(*desc, buffer->desc());
        if (!problem.empty())
            return broken(operation, problem);
        const ByteRange range = rawRange(desc->Buffer.FirstElement, desc->Buffer.NumElements);
        if (!bindable(range))
            return refused(operation, E_INVALIDARG);
        return created<ID3D11UnorderedAccessView>(
            operation, new GLUnorderedAccessView(Ref<GLBuffer>::shared(buffer), *desc, range),
            view);
    }

    HRESULT CreateComputeShader(const void* bytecode, std::size_t length,
                                ID3D11ClassLinkage* linkage,
                                ID3D11ComputeShader** shader) override {
        const std::string operation = "CreateComputeShader";
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return refused(operation, code);
        if (linkage)
            return broken(operation, "class linkage is not supported");
        // The "bytecode" is shader source text handed to the GL compiler, with an explicit length,
        // so it needs no terminating zero. The upper bound protects the cast to GLint: a length of
        // 3,000,000,000 would turn negative, which GL takes to mean zero-terminated text.
        if (!bytecode || length == 0 || length > static_cast<std::size_t>(INT32_MAX) || !shader)
            return broken(operation, "needs the shader's text and a place for the shader");
        std::string problem;
        const GLuint program = linkComputeProgram(state_->gl, static_cast<const char*>(bytecode),
                                                  static_cast<GLint>(length), problem);
        // Text that fails to compile or link counts as a broken rule, so the driver's log ends up
        // in the violations.
        if (!program)
            return broken(operation, problem);
        return created<ID3D11ComputeShader>(operation, new GLComputeShader(state_, program),
                                            shader);
    }

    HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) override {
        // Also false for a null description, which lets the name be chosen before the null check;
        // such a call is logged as plain "CreateQuery".
        const bool event = desc && desc->Query == D3D11_QUERY_EVENT;
        const std::string operation = event ? "CreateQuery (event)" : "CreateQuery";
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return refused(operation, code);
        if (!desc || !query)
            return broken(operation, "needs a description and a place for the query");
        if (!event && desc->Query != D3D11_QUERY_TIMESTAMP &&
            desc->Query != D3D11_QUERY_TIMESTAMP_DISJOINT)
            return broken(operation, "only event and timestamp queries are supported");
        if (desc->MiscFlags != 0)
            return broken(operation, "queries take no misc flags");
        return created<ID3D11Query>(operation, new GLQuery(state_, *desc), query);
    }

    // Hands out the same context each time, with a reference added that the caller has to release.
    // `context` must not be null.
    void GetImmediateContext(ID3D11DeviceContext** context) override {
        context_->AddRef();
        *context = context_.get();
    }

private:
    // Logs under its own name, so tests can make texture views fail separately from buffer views.
    HRESULT createTextureAccessView(GLTexture* texture,
                                    const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                    ID3D11UnorderedAccessView** view) {
        const std::string operation = "CreateUnorderedAccessView (texture)";
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return refused(operation, code);
        if (!desc || !view)
            return broken(operation, "needs a view description and a place for the view");
        D3D11_TEXTURE2D_DESC textureDesc;
        texture->GetDesc(&textureDesc);
        if (const std::string problem = detail::textureAccessViewProblem(*desc, textureDesc);
            !problem.empty())
            return broken(operation, problem);
        // No byte range is passed and bindable is not asked: a texture is bound as an image, so
        // the storage block limits do not apply.
        return created<ID3D11UnorderedAccessView>(
            operation, new GLUnorderedAccessView(Ref<GLTexture>::shared(texture), *desc), view);
    }

    // Converts elements to bytes: first element 64 with 16 elements gives offset 256 and size 64.
    // With a storage alignment of 256, bindable accepts that offset, while first element 16 gives
    // offset 64 and is turned down.
    static ByteRange rawRange(UINT firstElement, UINT elements) {
        return {firstElement * rawElementBytes, elements * rawElementBytes};
    }

    // What OpenGL can bind as one storage block: from an offset of its binding alignment (which
    // Direct3D does not ask for), at most its block size.
    bool bindable(ByteRange range) const {
        return range.size <= state_->maxStorageBlock &&
               range.offset % state_->storageAlignment == 0;
    }

    // Declared before context_, which is constructed from it.
    SharedGLState state_;
    Ref<ID3D11DeviceContext> context_;
};

// Gives null when the GL functions cannot be loaded. The state is filled in here and is const to
// its holders from then on.
SharedGLState loadGLState() {
    auto state = std::make_shared<detail::GLState>();
    if (!gpu::detail::loadGLFunctions(state->gl))
        return nullptr;
    // Starting values stand if the driver leaves them unwritten. A limit of 0 then makes bindable
    // reject any view that has bytes.
    GLint64 maxBlock = 0;
    state->gl.GetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &maxBlock);
    GLint alignment = 1;
    state->gl.GetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &alignment);
    state->maxStorageBlock = static_cast<uint64_t>(std::max<GLint64>(maxBlock, 0));
    // The OpenGL engine's test limit, taken as that engine takes it: by devices made from now on,
    // so that the engines meet the same limits.
    if (const uint64_t lowered = gpu::detail::glStorageBlockLimit(); lowered != 0)
        state->maxStorageBlock = std::min(state->maxStorageBlock, lowered);
    // At least 1, because bindable takes the remainder by this value and a zero would divide by
    // zero.
    state->storageAlignment = static_cast<uint64_t>(std::max(alignment, 1));
    return state;
}

} // namespace

// The current context is checked first, since loading functions and querying limits both depend on
// it. The returned device carries the single reference it was born with.
ID3D11Device* createGLDevice() {
    if (!glPlatform().currentContext())
        return nullptr;
    SharedGLState state = loadGLState();
    if (!state)
        return nullptr;
    return new GLDevice(std::move(state));
}

} // namespace velloran::gpu::d3d11
