/*
 * Sets up the common ground for tests of a Direct3D 11 layer that runs on OpenGL: SetUp makes a GL
 * context, then a device and its immediate context, and TearDown lets them go in reverse. The
 * helpers make resources, views and shaders through that device and record a failed call as a test
 * failure without ending the test. The free functions fill in the descriptions those helpers pass
 * on. Live object counts and rule violations come from layerHooks(), which is cleared at both ends
 * so that no test sees another's log.
 */
#include "layerTestFixture.h"

#include "gpu/GLLookEngine.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velloran::gpu::test {

using namespace d3d11;

void LayerTest::SetUp() {
    gl = std::make_unique<GLTestContext>();
    ASSERT_TRUE(gl->ok()) << gl->reason();
    layerHooks().clear();
    // The baseline is taken before the device exists, so the device and all made from it must be
    // gone again when TearDown compares.
    liveAtStart = layerHooks().liveObjects();
    device = Ref<ID3D11Device>(createGLDevice());
    ASSERT_TRUE(device);
    device->GetImmediateContext(context.put());
    ASSERT_TRUE(context);
}

void LayerTest::TearDown() {
    // The fixture's own references go first, or they would count as leaks below.
    context.reset();
    device.reset();
    EXPECT_EQ(layerHooks().liveObjects(), liveAtStart);
    layerHooks().clear();
    // These switches are put back here, so that a test which changed one does not affect the next.
    layerHooks().leaveQueriesUnanswered(false);
    layerHooks().reportDisjoint(false);
    detail::limitGLStorageBlock(0);
    // Last, because the layer's objects live on this context.
    gl.reset();
}

// When data is given it must hold at least desc.ByteWidth bytes, as Direct3D reads that many.
Ref<ID3D11Buffer> LayerTest::makeBuffer(const D3D11_BUFFER_DESC& desc, const void* data) {
    D3D11_SUBRESOURCE_DATA initial;
    initial.pSysMem = data;
    Ref<ID3D11Buffer> buffer;
    EXPECT_EQ(device->CreateBuffer(&desc, data ? &initial : nullptr, buffer.put()), S_OK);
    return buffer;
}

Ref<ID3D11Buffer> LayerTest::rawBuffer(UINT bytes, const void* data) {
    return makeBuffer(rawBufferDesc(bytes), data);
}

Ref<ID3D11Buffer> LayerTest::rawBuffer(const std::vector<uint32_t>& words) {
    return rawBuffer(static_cast<UINT>(4 * words.size()), words.data());
}

Ref<ID3D11Buffer> LayerTest::constantBuffer(uint32_t word) {
    // Direct3D 11 wants constant buffer sizes in multiples of 16 bytes, so the one word is padded
    // with three zeros.
    const std::array<uint32_t, 4> words{word, 0, 0, 0};
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = sizeof words;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    return makeBuffer(desc, words.data());
}

Ref<ID3D11Texture2D> LayerTest::makeTexture(UINT width, DXGI_FORMAT format, UINT bindFlags) {
    D3D11_TEXTURE2D_DESC desc;
    desc.Width = width;
    desc.Height = 1;
    desc.Format = format;
    desc.BindFlags = bindFlags;
    Ref<ID3D11Texture2D> texture;
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
    return texture;
}

Ref<ID3D11Texture2D> LayerTest::accessTexture(UINT width) {
    return makeTexture(width, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_UNORDERED_ACCESS);
}

Ref<ID3D11ShaderResourceView> LayerTest::resourceView(ID3D11Buffer* buffer) {
    D3D11_BUFFER_DESC desc;
    buffer->GetDesc(&desc);
    // A raw view counts in 4-byte elements: a buffer of 64 bytes gets a view of 16, which covers
    // it all.
    const D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = rawResourceDesc(desc.ByteWidth / 4);
    Ref<ID3D11ShaderResourceView> view;
    EXPECT_EQ(device->CreateShaderResourceView(buffer, &viewDesc, view.put()), S_OK);
    return view;
}

Ref<ID3D11UnorderedAccessView> LayerTest::accessView(ID3D11Buffer* buffer) {
    D3D11_BUFFER_DESC desc;
    buffer->GetDesc(&desc);
    const D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc = rawAccessDesc(desc.ByteWidth / 4);
    Ref<ID3D11UnorderedAccessView> view;
    EXPECT_EQ(device->CreateUnorderedAccessView(buffer, &viewDesc, view.put()), S_OK);
    return view;
}

Ref<ID3D11UnorderedAccessView> LayerTest::accessView(ID3D11Texture2D* texture) {
    const D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc = textureAccessDesc();
    Ref<ID3D11UnorderedAccessView> view;
    EXPECT_EQ(device->CreateUnorderedAccessView(texture, &viewDesc, view.put()), S_OK);
    return view;
}

Ref<ID3D11ComputeShader> LayerTest::makeShader(const std::string& text) {
    Ref<ID3D11ComputeShader> shader;
    // On failure the message carries the last violation logged, if there is one.
    EXPECT_EQ(device->CreateComputeShader(text.data(), text.size(), nullptr, shader.put()), S_OK)
        << (layerHooks().violations().empty() ? "" : layerHooks().violations().back());
    return shader;
}

// A default buffer cannot be mapped for reading, so its contents go through a staging buffer of
// the same size. Returns an empty vector if that buffer cannot be made or mapped.
std::vector<uint8_t> LayerTest::readBytes(ID3D11Buffer* buffer) {
    D3D11_BUFFER_DESC desc;
    buffer->GetDesc(&desc);
    Ref<ID3D11Buffer> staging = makeBuffer(stagingDesc(desc.ByteWidth));
    if (!staging)
        return {};
    context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, buffer, 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped) != S_OK) {
        ADD_FAILURE() << "the staging copy does not map";
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
    // Copied out before Unmap, after which the mapped pointer is no longer valid.
    std::vector<uint8_t> result(bytes, bytes + desc.ByteWidth);
    context->Unmap(staging.get(), 0);
    return result;
}

std::vector<uint32_t> LayerTest::readWords(ID3D11Buffer* buffer) {
    const std::vector<uint8_t> bytes = readBytes(buffer);
    // Whole words only: 10 bytes would give 2 words and drop the last 2 bytes.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), 4 * words.size());
    return words;
}

D3D11_BUFFER_DESC rawBufferDesc(UINT bytes) {
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = bytes;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS;
    desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    return desc;
}

// No bind flags, since a staging buffer cannot be bound to the pipeline.
D3D11_BUFFER_DESC stagingDesc(UINT bytes) {
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = bytes;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    return desc;
}

// Both arguments count 4-byte words, not bytes: first = 4 starts the view 16 bytes into the
// buffer. Raw views need the typeless R32 format together with the raw flag.
D3D11_SHADER_RESOURCE_VIEW_DESC rawResourceDesc(UINT elements, UINT first) {
    D3D11_SHADER_RESOURCE_VIEW_DESC desc;
    desc.Format = DXGI_FORMAT_R32_TYPELESS;
    desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    desc.BufferEx = {first, elements, D3D11_BUFFEREX_SRV_FLAG_RAW};
    return desc;
}

D3D11_UNORDERED_ACCESS_VIEW_DESC rawAccessDesc(UINT elements, UINT first) {
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc;
    desc.Format = DXGI_FORMAT_R32_TYPELESS;
    desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    desc.Buffer = {first, elements, D3D11_BUFFER_UAV_FLAG_RAW};
    return desc;
}

D3D11_UNORDERED_ACCESS_VIEW_DESC textureAccessDesc() {
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc;
    desc.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
    return desc;
}

// Matches any part of a message. With nothing logged the answer is false, even for an empty text.
bool violated(const std::string& text) {
    const auto& all = layerHooks().violations();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& v) { return v.find(text) != std::string::npos; });
}

} // namespace velloran::gpu::test
