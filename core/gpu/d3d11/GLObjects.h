#pragma once

#include "gpu/d3d11/D3D11.h"
#include "gpu/d3d11/GLDevice.h"
#include "gpu/d3d11/Ref.h"
#include "gpu/detail/GLFunctions.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::gpu::d3d11::detail {

// What every layer object of one device shares: the context's entry points and limits.
struct GLState {
    gpu::detail::GLFunctions gl;
    uint64_t maxStorageBlock = 0;  // GL_MAX_SHADER_STORAGE_BLOCK_SIZE, or the test limit below it
    uint64_t storageAlignment = 1; // GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT
};

using SharedGLState = std::shared_ptr<const GLState>;

// True while some OpenGL context is current, so that GL names can be deleted.
bool glContextCurrent();

// The part of every layer object that serialOf finds through any of its interfaces.
class LayerObject {
public:
    LayerObject() : serial_(layerHooks().born()) {}
    LayerObject(const LayerObject&) = delete;
    LayerObject& operator=(const LayerObject&) = delete;
    virtual ~LayerObject() { layerHooks().died(); }
    uint64_t serial() const { return serial_; }

private:
    uint64_t serial_;
};

// COM reference counting on top of one interface; born with the creator's reference.
template <class Interface>
class Object : public Interface, public LayerObject {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ULONG references_ = 1;
};

class GLBuffer final : public Object<ID3D11Buffer> {
public:
    GLBuffer(SharedGLState state, const D3D11_BUFFER_DESC& desc, GLuint name)
        : state_(std::move(state)), desc_(desc), name_(name) {}
    ~GLBuffer() override;

    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
    void GetDesc(D3D11_BUFFER_DESC* desc) override;

    const D3D11_BUFFER_DESC& desc() const { return desc_; }
    GLuint name() const { return name_; }
    // Reads the whole buffer into a host copy held until unmap; the copy's bytes.
    void* map();
    void unmap() { std::vector<uint8_t>().swap(mapped_); }
    // Buffers are never empty, so an empty copy means unmapped.
    bool isMapped() const { return !mapped_.empty(); }

private:
    SharedGLState state_;
    D3D11_BUFFER_DESC desc_;
    GLuint name_;
    std::vector<uint8_t> mapped_;
};

class GLTexture final : public Object<ID3D11Texture2D> {
public:
    GLTexture(SharedGLState state, const D3D11_TEXTURE2D_DESC& desc, GLuint name)
        : state_(std::move(state)), desc_(desc), name_(name) {}
    ~GLTexture() override;

    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
    void GetDesc(D3D11_TEXTURE2D_DESC* desc) override;

    GLuint name() const { return name_; }

private:
    SharedGLState state_;
    D3D11_TEXTURE2D_DESC desc_;
    GLuint name_;
};

// A view's bytes of its buffer, as glBindBufferRange binds them.
struct ByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
};

class GLShaderResourceView final : public Object<ID3D11ShaderResourceView> {
public:
    GLShaderResourceView(Ref<GLBuffer> buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                         ByteRange range)
        : buffer_(std::move(buffer)), desc_(desc), range_(range) {}

    void GetResource(ID3D11Resource** resource) override;
    void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) override;

    GLBuffer* buffer() const { return buffer_.get(); }
    ByteRange range() const { return range_; }

private:
    Ref<GLBuffer> buffer_;
    D3D11_SHADER_RESOURCE_VIEW_DESC desc_;
    ByteRange range_;
};

// A raw buffer view (bound as a storage block) or a 2D texture view (bound as an image).
class GLUnorderedAccessView final : public Object<ID3D11UnorderedAccessView> {
public:
    GLUnorderedAccessView(Ref<GLBuffer> buffer, const D3D11_UNORDERED_ACCESS_VIEW_DESC& desc,
                          ByteRange range)
        : buffer_(std::move(buffer)), desc_(desc), range_(range) {}
    GLUnorderedAccessView(Ref<GLTexture> texture, const D3D11_UNORDERED_ACCESS_VIEW_DESC& desc)
        : texture_(std::move(texture)), desc_(desc) {}

    void GetResource(ID3D11Resource** resource) override;
    void GetDesc(D3D11_UNORDERED_ACCESS_VIEW_DESC* desc) override;

    ID3D11Resource* resource() const;
    GLBuffer* buffer() const { return buffer_.get(); }
    GLTexture* texture() const { return texture_.get(); }
    ByteRange range() const { return range_; }

private:
    Ref<GLBuffer> buffer_;
    Ref<GLTexture> texture_;
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc_;
    ByteRange range_;
};

class GLComputeShader final : public Object<ID3D11ComputeShader> {
public:
    GLComputeShader(SharedGLState state, GLuint program)
        : state_(std::move(state)), program_(program) {}
    ~GLComputeShader() override;

    GLuint program() const { return program_; }

private:
    SharedGLState state_;
    GLuint program_;
};

class GLQuery final : public Object<ID3D11Query> {
public:
    // The GL query object of a timestamp query is made here, at creation.
    GLQuery(SharedGLState state, const D3D11_QUERY_DESC& desc);
    ~GLQuery() override;

    void GetDesc(D3D11_QUERY_DESC* desc) override;

    void begin();
    void end();
    HRESULT getData(void* data, UINT size, UINT flags);

private:
    UINT dataSize() const;
    HRESULT answer(void* data, UINT flags);

    SharedGLState state_;
    D3D11_QUERY_DESC desc_;
    GLuint query_ = 0;
    GLsync fence_ = nullptr;
    bool ended_ = false;
};

} // namespace velloran::gpu::d3d11::detail
