#pragma once

#include "layerTestFixture.h"

#include "../../tests/planFixtures.h"

#include "gpu/LookEngine.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velloran::gpu::test {

// A layer test with a Direct3D 11 engine on its device, destroyed before the device. No Direct3D
// rule may be broken.
class D3D11EngineTest : public LayerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A buffer as the viewport would make one: default usage, the given flags.
    d3d11::Ref<d3d11::ID3D11Buffer>
    viewportBuffer(uint64_t bytes, d3d11::UINT bindFlags,
                   d3d11::UINT miscFlags = d3d11::D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS);
    // The layer's calls of that name since SetUp.
    std::vector<d3d11::LayerCall> callsOf(const std::string& operation) const;

    std::unique_ptr<LookEngine> engine;
};

// A 256-byte constant block with the given leading words.
std::vector<uint32_t> lookBlock(std::initializer_list<uint32_t> words);

} // namespace velloran::gpu::test
