/*
 * Holds buffer, texture and view descriptions against the subset of Direct3D 11 the layer supports
 * and returns the first broken rule as text. The checks share no state: two judge a resource by
 * itself, and three judge a view together with its resource's description, which they do not check
 * again in full. Both buffer view checks end in the same range check.
 */
#include "gpu/d3d11/descChecks.h"

#include <cstdint>

namespace velloran::gpu::d3d11::detail {

namespace {

constexpr uint64_t rawElementBytes = 4;

// True only when every bit of `flag` is set, so a flag made of several bits needs all of them.
bool has(UINT flags, UINT flag) { return (flags & flag) == flag; }

// Raw views count 4-byte elements from FirstElement; the range must lie within the buffer.
std::string rawRangeProblem(UINT firstElement, UINT elements, const D3D11_BUFFER_DESC& buffer) {
    // Without this check an empty range would pass the end check below for a FirstElement inside
    // the buffer.
    if (elements == 0)
        return "a raw view needs at least one element";
    // The end is computed in 64 bits, since in 32 bits a FirstElement of 0x40000000 with one
    // element would wrap to an end of 4 and pass. In a 16-byte buffer, FirstElement 2 with 2
    // elements ends at 16 and fits, while 3 elements end at 20 and are refused.
    const uint64_t end = (uint64_t{firstElement} + elements) * rawElementBytes;
    if (end > buffer.ByteWidth)
        return "the view's elements run past the end of the buffer";
    return std::string();
}

} // namespace

std::string bufferProblem(const D3D11_BUFFER_DESC& desc) {
    if (desc.ByteWidth == 0)
        return "a buffer needs a ByteWidth above 0";
    // Staging buffers are settled within this branch, so the constant buffer and raw view rules
    // further down do not apply to them.
    if (desc.Usage == D3D11_USAGE_STAGING) {
        if (desc.BindFlags != 0)
            return "a staging buffer cannot be bound";
        if (desc.CPUAccessFlags == 0)
            return "a staging buffer needs CPU access";
        return std::string();
    }
    if (desc.Usage != D3D11_USAGE_DEFAULT)
        return "only default and staging buffers are supported";
    if (desc.CPUAccessFlags != 0)
        return "a default buffer cannot have CPU access";
    if (has(desc.BindFlags, D3D11_BIND_CONSTANT_BUFFER)) {
        // The constant buffer flag is known to be set here, so inequality means that some other
        // bind flag is set as well.
        if (desc.BindFlags != D3D11_BIND_CONSTANT_BUFFER)
            return "a constant buffer cannot have other bind flags";
        if (desc.ByteWidth % 16 != 0)
            return "a constant buffer's ByteWidth must be a multiple of 16";
    }
    if (has(desc.MiscFlags, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS) && desc.ByteWidth % 4 != 0)
        return "a buffer allowing raw views needs a ByteWidth that is a multiple of 4";
    return std::string();
}

std::string textureProblem(const D3D11_TEXTURE2D_DESC& desc) {
    if (desc.Width == 0 || desc.Height == 0)
        return "a texture needs a width and height above 0";
    // MipLevels 0, which asks Direct3D for a full mip chain, is refused just like a count above 1.
    if (desc.MipLevels != 1 || desc.ArraySize != 1 || desc.SampleDesc.Count != 1)
        return "only single-level, single-sample textures of one layer are supported";
    // R8G8B8A8_UNORM passes here but not in textureAccessViewProblem, so such a texture is
    // accepted while an unordered access view of it is not.
    if (desc.Format != DXGI_FORMAT_R32G32B32A32_FLOAT && desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM)
        return "the texture format is not supported";
    if (desc.Usage != D3D11_USAGE_DEFAULT || desc.CPUAccessFlags != 0)
        return "only default textures without CPU access are supported";
    return std::string();
}

std::string shaderResourceViewProblem(const D3D11_SHADER_RESOURCE_VIEW_DESC& view,
                                      const D3D11_BUFFER_DESC& buffer) {
    if (view.Format != DXGI_FORMAT_R32_TYPELESS)
        return "a raw view's format must be R32_TYPELESS";
    // The dimension decides which member of the description counts, so it is settled before
    // BufferEx is read.
    if (view.ViewDimension != D3D11_SRV_DIMENSION_BUFFEREX)
        return "a raw shader resource view's dimension must be BUFFEREX";
    if (!has(view.BufferEx.Flags, D3D11_BUFFEREX_SRV_FLAG_RAW))
        return "the view lacks the raw flag";
    if (!has(buffer.MiscFlags, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS))
        return "the buffer does not allow raw views";
    if (!has(buffer.BindFlags, D3D11_BIND_SHADER_RESOURCE))
        return "the buffer lacks the shader resource bind flag";
    return rawRangeProblem(view.BufferEx.FirstElement, view.BufferEx.NumElements, buffer);
}

std::string bufferAccessViewProblem(const D3D11_UNORDERED_ACCESS_VIEW_DESC& view,
                                    const D3D11_BUFFER_DESC& buffer) {
    if (view.Format != DXGI_FORMAT_R32_TYPELESS)
        return "a raw view's format must be R32_TYPELESS";
    if (view.ViewDimension != D3D11_UAV_DIMENSION_BUFFER)
        return "an unordered access view of a buffer must have the BUFFER dimension";
    if (!has(view.Buffer.Flags, D3D11_BUFFER_UAV_FLAG_RAW))
        return "the view lacks the raw flag";
    if (!has(buffer.MiscFlags, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS))
        return "the buffer does not allow raw views";
    if (!has(buffer.BindFlags, D3D11_BIND_UNORDERED_ACCESS))
        return "the buffer lacks the unordered access bind flag";
    return rawRangeProblem(view.Buffer.FirstElement, view.Buffer.NumElements, buffer);
}

std::string textureAccessViewProblem(const D3D11_UNORDERED_ACCESS_VIEW_DESC& view,
                                     const D3D11_TEXTURE2D_DESC& texture) {
    if (view.ViewDimension != D3D11_UAV_DIMENSION_TEXTURE2D)
        return "an unordered access view of a 2D texture must have the TEXTURE2D dimension";
    // The view's format is already fixed by the first half, so comparing the two formats also
    // fixes the texture's.
    if (view.Format != DXGI_FORMAT_R32G32B32A32_FLOAT || texture.Format != view.Format)
        return "a texture's unordered access view must be R32G32B32A32_FLOAT like its texture";
    if (view.Texture2D.MipSlice != 0)
        return "the texture has only mip slice 0";
    if (!has(texture.BindFlags, D3D11_BIND_UNORDERED_ACCESS))
        return "the texture lacks the unordered access bind flag";
    return std::string();
}

} // namespace velloran::gpu::d3d11::detail
