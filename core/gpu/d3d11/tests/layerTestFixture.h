#pragma once

#include "gpu/d3d11/D3D11.h"
#include "gpu/d3d11/GLDevice.h"
#include "gpu/d3d11/Ref.h"
#include "gpu/tests/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran::gpu::test {

// A layer device on a fresh OpenGL 4.5 context (failing, not skipping, without one). TearDown
// checks that every layer object made during the test was released, then clears the hooks.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    d3d11::Ref<d3d11::ID3D11Buffer> makeBuffer(const d3d11::D3D11_BUFFER_DESC& desc,
                                               const void* data = nullptr);
    // A default buffer for raw shader resource and unordered access views.
    d3d11::Ref<d3d11::ID3D11Buffer> rawBuffer(d3d11::UINT bytes, const void* data = nullptr);
    d3d11::Ref<d3d11::ID3D11Buffer> rawBuffer(const std::vector<uint32_t>& words);
    // A constant buffer of 16 bytes holding `word` first.
    d3d11::Ref<d3d11::ID3D11Buffer> constantBuffer(uint32_t word);
    // A width x 1 texture.
    d3d11::Ref<d3d11::ID3D11Texture2D> makeTexture(d3d11::UINT width, d3d11::DXGI_FORMAT format,
                                                   d3d11::UINT bindFlags);
    // A width x 1 R32G32B32A32_FLOAT texture for unordered access.
    d3d11::Ref<d3d11::ID3D11Texture2D> accessTexture(d3d11::UINT width);
    d3d11::Ref<d3d11::ID3D11ShaderResourceView> resourceView(d3d11::ID3D11Buffer* buffer);
    d3d11::Ref<d3d11::ID3D11UnorderedAccessView> accessView(d3d11::ID3D11Buffer* buffer);
    d3d11::Ref<d3d11::ID3D11UnorderedAccessView> accessView(d3d11::ID3D11Texture2D* texture);
    d3d11::Ref<d3d11::ID3D11ComputeShader> makeShader(const std::string& text);

    // The buffer's bytes, read through a staging copy and Map.
    std::vector<uint8_t> readBytes(d3d11::ID3D11Buffer* buffer);
    std::vector<uint32_t> readWords(d3d11::ID3D11Buffer* buffer);

    std::unique_ptr<GLTestContext> gl;
    d3d11::Ref<d3d11::ID3D11Device> device;
    d3d11::Ref<d3d11::ID3D11DeviceContext> context;
    uint64_t liveAtStart = 0;
};

d3d11::D3D11_BUFFER_DESC rawBufferDesc(d3d11::UINT bytes);
d3d11::D3D11_BUFFER_DESC stagingDesc(d3d11::UINT bytes);
d3d11::D3D11_SHADER_RESOURCE_VIEW_DESC rawResourceDesc(d3d11::UINT elements, d3d11::UINT first = 0);
d3d11::D3D11_UNORDERED_ACCESS_VIEW_DESC rawAccessDesc(d3d11::UINT elements, d3d11::UINT first = 0);
d3d11::D3D11_UNORDERED_ACCESS_VIEW_DESC textureAccessDesc();

// Whether some violation logged so far contains `text`.
bool violated(const std::string& text);

} // namespace velloran::gpu::test
