/*
 * Implements the buffer, texture, view and shader objects that the device hands out. Resources and
 * shaders own a GL name and delete it on their last release, while views own no GL name and keep
 * their resource alive through a Ref.
 */
#include "gpu/d3d11/GLObjects.h"

#include "gpu/GLPlatform.h"

namespace velloran::gpu::d3d11::detail {

namespace {

// Follows the COM rule for returned interfaces: the caller gets its own reference to release. A
// null destination is ignored, and a null object is passed on as null.
template <class T>
void handOut(T* object, T** to) {
    if (!to)
        return;
    if (object)
        object->AddRef();
    *to = object;
}

} // namespace

bool glContextCurrent() { return glPlatform().currentContext() != nullptr; }

// GL calls need a current context, so without one the name is not deleted.
GLBuffer::~GLBuffer() {
    if (glContextCurrent())
        state_->gl.DeleteBuffers(1, &name_);
}

void GLBuffer::GetType(D3D11_RESOURCE_DIMENSION* dimension) {
    *dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
}

void GLBuffer::GetDesc(D3D11_BUFFER_DESC* desc) { *desc = desc_; }

// The copy is a snapshot: writes to it do not reach the GL buffer, and unmap just frees it. The
// pointer is valid until then.
void* GLBuffer::map() {
    mapped_.resize(desc_.ByteWidth);
    state_->gl.GetNamedBufferSubData(name_, 0, desc_.ByteWidth, mapped_.data());
    return mapped_.data();
}

GLTexture::~GLTexture() {
    if (glContextCurrent())
        state_->gl.DeleteTextures(1, &name_);
}

void GLTexture::GetType(D3D11_RESOURCE_DIMENSION* dimension) {
    *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
}

void GLTexture::GetDesc(D3D11_TEXTURE2D_DESC* desc) { *desc = desc_; }

void GLShaderResourceView::GetResource(ID3D11Resource** resource) {
    handOut<ID3D11Resource>(buffer_.get(), resource);
}

void GLShaderResourceView::GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) { *desc = desc_; }

// The constructors set either buffer_ or texture_, so the one that is not null decides.
ID3D11Resource* GLUnorderedAccessView::resource() const {
    if (buffer_)
        return buffer_.get();
    return texture_.get();
}

void GLUnorderedAccessView::GetResource(ID3D11Resource** resource) {
    // `this->` is needed because the parameter hides the method of the same name.
    handOut(this->resource(), resource);
}

void GLUnorderedAccessView::GetDesc(D3D11_UNORDERED_ACCESS_VIEW_DESC* desc) { *desc = desc_; }

GLComputeShader::~GLComputeShader() {
    if (glContextCurrent())
        state_->gl.DeleteProgram(program_);
}

} // namespace velloran::gpu::d3d11::detail
