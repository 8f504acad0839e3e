// The engine and kernel tests of the OpenGL engine, run here on the OpenGL engine and the
// Direct3D 11 engine over the layer side by side: every buffer read back, every throw and, after
// every run, every target both wrote must agree byte for byte.

#include "../../tests/MirrorEngine.h"
#include "../../tests/testEngine.h"

#include "gpu/GLLookEngine.h"
#include "gpu/GLPlatform.h"
#include "gpu/d3d11/D3D11LookEngine.h"
#include "gpu/d3d11/GLDevice.h"
#include "gpu/d3d11/Ref.h"

#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velloran::gpu::test {

namespace {

using namespace d3d11;

template <class F>
F glFunction(const char* name) {
    auto* address = reinterpret_cast<F>(glPlatform().getProcAddress(name));
    if (!address)
        throw std::runtime_error(std::string("the test context lacks ") + name);
    return address;
}

// The GL calls that give the viewport's OpenGL objects their layer twins and compare them.
struct TwinGL {
    PFNGLGETNAMEDBUFFERPARAMETERI64VPROC bufferParameter =
        glFunction<PFNGLGETNAMEDBUFFERPARAMETERI64VPROC>("glGetNamedBufferParameteri64v");
    PFNGLGETNAMEDBUFFERSUBDATAPROC bufferData =
        glFunction<PFNGLGETNAMEDBUFFERSUBDATAPROC>("glGetNamedBufferSubData");
    PFNGLCOPYNAMEDBUFFERSUBDATAPROC copyBuffer =
        glFunction<PFNGLCOPYNAMEDBUFFERSUBDATAPROC>("glCopyNamedBufferSubData");
    PFNGLGETTEXTURELEVELPARAMETERIVPROC textureParameter =
        glFunction<PFNGLGETTEXTURELEVELPARAMETERIVPROC>("glGetTextureLevelParameteriv");
    PFNGLGETTEXTUREIMAGEPROC textureImage =
        glFunction<PFNGLGETTEXTUREIMAGEPROC>("glGetTextureImage");
    PFNGLCOPYIMAGESUBDATAPROC copyImage =
        glFunction<PFNGLCOPYIMAGESUBDATAPROC>("glCopyImageSubData");
    PFNGLMEMORYBARRIERPROC barrier = glFunction<PFNGLMEMORYBARRIERPROC>("glMemoryBarrier");
};

GLuint glName(void* handle) { return static_cast<GLuint>(reinterpret_cast<uintptr_t>(handle)); }

// The layer device of one mirrored engine and its siblings, and per viewport object of the
// OpenGL side a layer object of the same size that the Direct3D 11 side writes instead. A twin
// takes the OpenGL object's bytes when it is bound, so that both runs start from the same.
class Twins {
public:
    Twins() : device_(createGLDevice()) {
        if (!device_)
            throw std::runtime_error("GPU preview: the layer made no device");
    }

    ID3D11Device* device() const { return device_.get(); }

    LookTargets translate(const LookTargets& given) {
        LookTargets twin = given;
        twin.positions = bufferFor(given.positions);
        twin.normals = bufferFor(given.normals);
        twin.tangents = bufferFor(given.tangents);
        twin.sides = bufferFor(given.sides);
        twin.uvWidths = bufferFor(given.uvWidths);
        twin.pointTexture = textureFor(given.pointTexture);
        return twin;
    }

    void expectSame(const LookTargets& gl, const LookTargets& layer) {
        gl_.barrier(GL_ALL_BARRIER_BITS);
        const std::pair<const char*, std::pair<void*, void*>> buffers[] = {
            {"positions", {gl.positions, layer.positions}},
            {"normals", {gl.normals, layer.normals}},
            {"tangents", {gl.tangents, layer.tangents}},
            {"sides", {gl.sides, layer.sides}},
            {"uv-widths", {gl.uvWidths, layer.uvWidths}}};
        for (const auto& [name, pair] : buffers) {
            if (pair.first && pair.second)
                expectBytes(name, bufferBytes(glName(pair.first)),
                            bufferBytes(glNameOf(static_cast<ID3D11Buffer*>(pair.second))));
        }
        if (gl.pointTexture && layer.pointTexture)
            expectBytes("point texture", textureBytes(glName(gl.pointTexture)),
                        textureBytes(glNameOf(static_cast<ID3D11Texture2D*>(layer.pointTexture))));
        for (const std::string& violation : layerHooks().violations())
            ADD_FAILURE() << "Direct3D rule broken: " << violation;
        // The log would grow over a whole suite; each run is checked on its own.
        layerHooks().clear();
    }

private:
    struct Twin {
        uint64_t size = 0;
        Ref<ID3D11Resource> resource;
    };

    int64_t bufferSize(GLuint name) const {
        GLint64 size = 0;
        gl_.bufferParameter(name, GL_BUFFER_SIZE, &size);
        return size;
    }

    std::vector<uint8_t> bufferBytes(GLuint name) const {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(bufferSize(name)));
        gl_.bufferData(name, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
        return bytes;
    }

    std::pair<GLint, GLint> textureSize(GLuint name) const {
        GLint width = 0;
        GLint height = 0;
        gl_.textureParameter(name, 0, GL_TEXTURE_WIDTH, &width);
        gl_.textureParameter(name, 0, GL_TEXTURE_HEIGHT, &height);
        return {width, height};
    }

    std::vector<uint8_t> textureBytes(GLuint name) const {
        const auto [width, height] = textureSize(name);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(width) * height * 16);
        gl_.textureImage(name, 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(bytes.size()),
                         bytes.data());
        return bytes;
    }

    static void expectBytes(const char* what, const std::vector<uint8_t>& gl,
                            const std::vector<uint8_t>& layer) {
        if (gl == layer)
            return;
        const auto differs = std::mismatch(gl.begin(), gl.end(), layer.begin(), layer.end());
        ADD_FAILURE() << "the " << what << " differ between OpenGL and Direct3D 11 (" << gl.size()
                      << " and " << layer.size() << " bytes, first at byte "
                      << (differs.first - gl.begin()) << ")";
    }

    // A buffer of the OpenGL buffer's size a compute shader may write, holding its bytes.
    void* bufferFor(void* handle) {
        const GLuint name = glName(handle);
        if (!name)
            return nullptr;
        const auto size = static_cast<uint64_t>(bufferSize(name));
        if (size == 0)
            return nullptr;
        Twin& twin = buffers_[name];
        if (twin.size != size) {
            D3D11_BUFFER_DESC desc;
            desc.ByteWidth = static_cast<UINT>(size);
            desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS;
            desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
            ID3D11Buffer* buffer = nullptr;
            if (FAILED(device_->CreateBuffer(&desc, nullptr, &buffer)))
                throw std::runtime_error("the layer made no twin buffer");
            twin = {size, Ref<ID3D11Resource>(buffer)};
        }
        auto* buffer = static_cast<ID3D11Buffer*>(twin.resource.get());
        gl_.copyBuffer(name, glNameOf(buffer), 0, 0, static_cast<GLsizeiptr>(size));
        return buffer;
    }

    // An RGBA32F texture of the OpenGL texture's size, holding its texels.
    void* textureFor(void* handle) {
        const GLuint name = glName(handle);
        if (!name)
            return nullptr;
        const auto [width, height] = textureSize(name);
        GLint format = 0;
        gl_.textureParameter(name, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        const auto key = static_cast<uint64_t>(width) << 32 | static_cast<uint32_t>(height);
        Twin& twin = textures_[name];
        if (twin.size != key) {
            D3D11_TEXTURE2D_DESC desc;
            desc.Width = static_cast<UINT>(width);
            desc.Height = static_cast<UINT>(height);
            desc.Format =
                format == GL_RGBA32F ? DXGI_FORMAT_R32G32B32A32_FLOAT : DXGI_FORMAT_R8G8B8A8_UNORM;
            desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS;
            ID3D11Texture2D* texture = nullptr;
            if (FAILED(device_->CreateTexture2D(&desc, nullptr, &texture)))
                throw std::runtime_error("the layer made no twin texture");
            twin = {key, Ref<ID3D11Resource>(texture)};
        }
        auto* texture = static_cast<ID3D11Texture2D*>(twin.resource.get());
        gl_.copyImage(name, GL_TEXTURE_2D, 0, 0, 0, 0, glNameOf(texture), GL_TEXTURE_2D, 0, 0, 0, 0,
                      width, height, 1);
        return texture;
    }

    TwinGL gl_;
    Ref<ID3D11Device> device_;
    std::map<GLuint, Twin> buffers_;
    std::map<GLuint, Twin> textures_;
};

} // namespace

std::unique_ptr<LookEngine> makeTestEngine() {
    // The twins keep the device alive for the engine and its siblings, whose mirrors share them.
    auto twins = std::make_shared<Twins>();
    auto mirror = std::make_unique<MirrorEngine>(createGLLookEngine(),
                                                 createD3D11LookEngine(twins->device()));
    mirror->secondTargets = [twins](const LookTargets& given) { return twins->translate(given); };
    mirror->afterRun = [twins](MirrorEngine&, const LookTargets& gl, const LookTargets& layer) {
        twins->expectSame(gl, layer);
    };
    return mirror;
}

} // namespace velloran::gpu::test
