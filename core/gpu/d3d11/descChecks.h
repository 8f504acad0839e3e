#pragma once

#include "gpu/d3d11/D3D11.h"

#include <string>

// Direct3D's rules for the descriptions the layer accepts, as a debug device words a broken one.
// Each returns what is wrong, or an empty text when the description may be created.
namespace velloran::gpu::d3d11::detail {

std::string bufferProblem(const D3D11_BUFFER_DESC& desc);

std::string textureProblem(const D3D11_TEXTURE2D_DESC& desc);

// A raw shader resource view of a buffer with the description `buffer`.
std::string shaderResourceViewProblem(const D3D11_SHADER_RESOURCE_VIEW_DESC& view,
                                      const D3D11_BUFFER_DESC& buffer);

// A raw unordered access view of a buffer with the description `buffer`.
std::string bufferAccessViewProblem(const D3D11_UNORDERED_ACCESS_VIEW_DESC& view,
                                    const D3D11_BUFFER_DESC& buffer);

// An unordered access view of a 2D texture with the description `texture`.
std::string textureAccessViewProblem(const D3D11_UNORDERED_ACCESS_VIEW_DESC& view,
                                     const D3D11_TEXTURE2D_DESC& texture);

} // namespace velloran::gpu::d3d11::detail
