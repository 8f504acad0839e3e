#pragma once

#include "gpu/LookEngine.h"
#include "gpu/d3d11/D3D11.h"
#include "gpu/d3d11/GLDevice.h"
#include "gpu/d3d11/Ref.h"

#include "../../tests/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::gpu::test {

// A test on a fresh OpenGL context with a layer device and a Direct3D 11 engine on it. Every
// layer object it made must be gone at the end, and no Direct3D rule broken.
class D3D11EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A buffer as the viewport would make one: raw views allowed, default usage.
    d3d11::Ref<d3d11::ID3D11Buffer>
    makeBuffer(uint64_t bytes, d3d11::UINT bindFlags,
               d3d11::UINT miscFlags = d3d11::D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS);
    d3d11::Ref<d3d11::ID3D11Texture2D> makeTexture(d3d11::UINT width, d3d11::DXGI_FORMAT format,
                                                   d3d11::UINT bindFlags);
    // The buffer's bytes, read straight from the OpenGL buffer behind it.
    std::vector<uint8_t> readBack(d3d11::ID3D11Buffer* buffer, uint64_t bytes);
    // The layer's calls of that name since SetUp.
    std::vector<d3d11::LayerCall> callsOf(const std::string& operation) const;

    std::unique_ptr<GLTestContext> glContext;
    d3d11::Ref<d3d11::ID3D11Device> device;
    d3d11::Ref<d3d11::ID3D11DeviceContext> immediate;
    std::unique_ptr<LookEngine> engine;

private:
    uint64_t liveAtStart_ = 0;
};

// The message the call throws; empty when it throws nothing.
std::string thrownBy(const std::function<void()>& call);

// A 256-byte constant block with the given leading words.
std::vector<uint32_t> lookBlock(std::initializer_list<uint32_t> words);

} // namespace velloran::gpu::test
