/*
 * Tests the hooks through which other tests watch and disturb the Direct3D 11 layer: the call log,
 * planned failures, violations, the count of live objects, serials and OpenGL names. The first
 * test wraps each operation in an attempt that can be repeated, plans a failure for its second
 * call and compares three attempts with the log. The others follow references through devices,
 * contexts, views and bindings, and check what clearing resets. Counts are compared with one taken
 * earlier in the same test, since the fixture's own device and context are counted too.
 */
#include "layerTestFixture.h"

#include "gpu/detail/GLFunctions.h"

#include <functional>

namespace velloran::gpu::test {

namespace {

using namespace d3d11;

using LayerHooksTest = LayerTest;

// One call of an operation the engine names: its result and the object it made (or null).
using Attempt = std::function<std::pair<HRESULT, Ref<IUnknown>>()>;

// An attempt at a Create* call that fills a `T*` given to it.
template <class T, class Call>
Attempt making(Call call) {
    // The call is copied into the closure because the attempt is stored in a table and run later,
    // after this function has returned.
    return [call] {
        Ref<T> made;
        const HRESULT result = call(made.put());
        // The result takes a reference of its own, as the typed one is released when the closure
        // returns. After a failed call the pointer is null and so is the result.
        return std::pair{result, Ref<IUnknown>::shared(made.get())};
    };
}

TEST_F(LayerHooksTest, AFailedCallReturnsItsCodeOnItsNthCallAndCreatesNothing) {
    Ref<ID3D11Buffer> buffer = rawBuffer(64);
    Ref<ID3D11Buffer> staging = makeBuffer(stagingDesc(16));
    Ref<ID3D11Texture2D> texture = accessTexture(2);
    const D3D11_BUFFER_DESC raw = rawBufferDesc(16);
    D3D11_BUFFER_DESC constants;
    constants.ByteWidth = 16;
    constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    const D3D11_BUFFER_DESC stagingBuffer = stagingDesc(16);
    const D3D11_TEXTURE2D_DESC textureDesc{2, 2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {}, {}, 0, 0, 0};
    const D3D11_SHADER_RESOURCE_VIEW_DESC resourceDesc = rawResourceDesc(4);
    const D3D11_UNORDERED_ACCESS_VIEW_DESC bufferAccessDesc = rawAccessDesc(4);
    const D3D11_UNORDERED_ACCESS_VIEW_DESC imageDesc = textureAccessDesc();
    const std::string shaderText = "#version 450\nlayout(local_size_x = 1) in;\nvoid main() {}\n";
    const D3D11_QUERY_DESC timestamp{D3D11_QUERY_TIMESTAMP, 0};
    const D3D11_QUERY_DESC disjoint{D3D11_QUERY_TIMESTAMP_DISJOINT, 0};
    const D3D11_QUERY_DESC event{D3D11_QUERY_EVENT, 0};
    // The attempt keeps a reference to the description and reads it at each run, so pass a named
    // local that lives as long as the table, not a temporary.
    const auto createBuffer = [&](const D3D11_BUFFER_DESC& desc) {
        return making<ID3D11Buffer>(
            [&](ID3D11Buffer** made) { return device->CreateBuffer(&desc, nullptr, made); });
    };
    const auto createQuery = [&](const D3D11_QUERY_DESC& desc) {
        return making<ID3D11Query>(
            [&](ID3D11Query** made) { return device->CreateQuery(&desc, made); });
    };
    // The names are those the layer logs, not just those of the Direct3D methods: one method
    // appears under several names, depending on what it makes. The timestamp and disjoint queries
    // share a name, while the event query has its own.
    const std::pair<const char*, Attempt> cases[] = {
        {"CreateBuffer", createBuffer(raw)},
        {"CreateBuffer (constants)", createBuffer(constants)},
        {"CreateBuffer (staging)", createBuffer(stagingBuffer)},
        {"CreateTexture2D", making<ID3D11Texture2D>([&](ID3D11Texture2D** made) {
             return device->CreateTexture2D(&textureDesc, nullptr, made);
         })},
        {"CreateShaderResourceView", making<ID3D11ShaderResourceView>([&](auto** made) {
             return device->CreateShaderResourceView(buffer.get(), &resourceDesc, made);
         })},
        {"CreateUnorderedAccessView", making<ID3D11UnorderedAccessView>([&](auto** made) {
             return device->CreateUnorderedAccessView(buffer.get(), &bufferAccessDesc, made);
         })},
        {"CreateUnorderedAccessView (texture)", making<ID3D11UnorderedAccessView>([&](auto** made) {
             return device->CreateUnorderedAccessView(texture.get(), &imageDesc, made);
         })},
        {"CreateComputeShader", making<ID3D11ComputeShader>([&](auto** made) {
             return device->CreateComputeShader(shaderText.data(), shaderText.size(), nullptr,
                                                made);
         })},
        {"CreateQuery", createQuery(timestamp)},
        {"CreateQuery", createQuery(disjoint)},
        {"CreateQuery (event)", createQuery(event)},
        {"Map",
         [&] {
             // Mapping makes no object, so the attempt returns an empty reference. It unmaps after
             // a success so that the next attempt finds the buffer unmapped again.
             D3D11_MAPPED_SUBRESOURCE mapped;
             const HRESULT result = context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped);
             if (result == S_OK)
                 context->Unmap(staging.get(), 0);
             return std::pair{result, Ref<IUnknown>()};
         }},
    };
    for (const auto& [operation, attempt] : cases) {
        SCOPED_TRACE(operation);
        // The calls that made the buffers and the texture are logged too, and must go before the
        // log is compared. The planned failure is set afterwards because clearing would drop it.
        layerHooks().clear();
        layerHooks().failCall(operation, 2, E_OUTOFMEMORY);
        // Another operation's failure is not this one's.
        layerHooks().failCall("Unrelated", 1, E_INVALIDARG);
        const auto first = attempt();
        EXPECT_EQ(first.first, S_OK);
        // Taken while the first attempt's object is still held, so an object left behind by the
        // failed second call would show as one more.
        const uint64_t live = layerHooks().liveObjects();
        const auto second = attempt();
        EXPECT_EQ(second.first, E_OUTOFMEMORY);
        EXPECT_FALSE(second.second);
        EXPECT_EQ(layerHooks().liveObjects(), live);
        // The failure strikes once: the third call works again without anything being reset.
        const auto third = attempt();
        EXPECT_EQ(third.first, S_OK);
        // The remaining checks are about created objects, which Map does not have.
        if (std::string(operation) == "Map")
            continue;
        EXPECT_TRUE(first.second);
        EXPECT_TRUE(third.second);
        std::vector<uint64_t> created;
        for (const LayerCall& call : layerHooks().calls()) {
            EXPECT_EQ(call.operation, operation);
            created.push_back(call.created);
        }
        // The failed call is logged as well, with 0 in place of a serial. The first and third
        // objects are still held here, so their serials can be read.
        EXPECT_EQ(created, (std::vector<uint64_t>{serialOf(first.second.get()), 0,
                                                  serialOf(third.second.get())}));
    }
}

TEST_F(LayerHooksTest, ClearForgetsFailuresCallsAndViolationsButNotTheLiveCount) {
    const D3D11_BUFFER_DESC desc = rawBufferDesc(16);
    layerHooks().failCall("CreateBuffer", 1, E_OUTOFMEMORY);
    Ref<ID3D11Buffer> kept;
    EXPECT_EQ(device->CreateBuffer(&desc, nullptr, kept.put()), E_OUTOFMEMORY);
    layerHooks().violation("a broken rule");
    // The first planned failure is already used up, so a second one is left waiting. If clearing
    // kept it, the buffer made at the end would fail.
    layerHooks().failCall("CreateBuffer", 1, E_OUTOFMEMORY);
    const uint64_t live = layerHooks().liveObjects();
    layerHooks().clear();
    EXPECT_TRUE(layerHooks().calls().empty());
    EXPECT_TRUE(layerHooks().violations().empty());
    EXPECT_EQ(layerHooks().liveObjects(), live);
    Ref<ID3D11Buffer> made = rawBuffer(16);
    EXPECT_TRUE(made);
    EXPECT_FALSE(kept);
}

TEST_F(LayerHooksTest, EveryObjectIsCountedUntilItsLastRelease) {
    const uint64_t start = layerHooks().liveObjects();
    {
        Ref<ID3D11Device> second(createGLDevice());
        ASSERT_TRUE(second);
        Ref<ID3D11DeviceContext> secondContext;
        second->GetImmediateContext(secondContext.put());
        // A device brings its immediate context with it, so one creation adds two objects.
        EXPECT_EQ(layerHooks().liveObjects(), start + 2);
        // The device keeps its context; a context reference outlives the device.
        second.reset();
        EXPECT_EQ(layerHooks().liveObjects(), start + 1);
    }
    EXPECT_EQ(layerHooks().liveObjects(), start);

    Ref<ID3D11Buffer> buffer = rawBuffer(16);
    Ref<ID3D11Texture2D> texture = accessTexture(2);
    Ref<ID3D11ShaderResourceView> read = resourceView(buffer.get());
    Ref<ID3D11UnorderedAccessView> image = accessView(texture.get());
    Ref<ID3D11ComputeShader> shader =
        makeShader("#version 450\nlayout(local_size_x = 1) in;\nvoid main() {}\n");
    const D3D11_QUERY_DESC eventDesc{D3D11_QUERY_EVENT, 0};
    Ref<ID3D11Query> query;
    ASSERT_EQ(device->CreateQuery(&eventDesc, query.put()), S_OK);
    // Six objects: the buffer, the texture, a view of each, the shader and the query.
    EXPECT_EQ(layerHooks().liveObjects(), start + 6);
    ID3D11ShaderResourceView* reads[] = {read.get()};
    ID3D11UnorderedAccessView* images[] = {image.get()};
    // From here the context holds the two views and the shader, and each view holds its resource.
    context->CSSetShaderResources(0, 1, reads);
    context->CSSetUnorderedAccessViews(3, 1, images, nullptr);
    context->CSSetShader(shader.get(), nullptr, 0);
    buffer.reset();
    texture.reset();
    read.reset();
    image.reset();
    shader.reset();
    query.reset();
    // Only the query was neither bound nor held by something bound, so it alone is gone. The
    // buffer and the texture live on through their views.
    EXPECT_EQ(layerHooks().liveObjects(), start + 5);
    // Releasing the device releases its context and with it all that is bound.
    context.reset();
    device.reset();
    // The starting count included the fixture's device and context. The five bound objects go with
    // the context, and those two go as well, which leaves two fewer than at the start.
    EXPECT_EQ(layerHooks().liveObjects(), start - 2);
}

TEST_F(LayerHooksTest, SerialsFollowCreationAndNamesAreTheGLObjects) {
    Ref<ID3D11Buffer> first = rawBuffer(16);
    Ref<ID3D11Texture2D> second = accessTexture(2);
    Ref<ID3D11Buffer> third = rawBuffer(16);
    EXPECT_LT(serialOf(device.get()), serialOf(first.get()));
    // Views, shaders and the like have serials too, so nothing else may be made between these
    // three or the steps of one no longer hold.
    EXPECT_EQ(serialOf(second.get()), serialOf(first.get()) + 1);
    EXPECT_EQ(serialOf(third.get()), serialOf(second.get()) + 1);
    EXPECT_EQ(serialOf(nullptr), 0u);
    EXPECT_EQ(glNameOf(nullptr), 0u);

    // Asks OpenGL directly, so the names are checked against real buffer objects and not only
    // against the layer's own records.
    gpu::detail::GLFunctions gl;
    ASSERT_TRUE(gpu::detail::loadGLFunctions(gl));
    EXPECT_EQ(gl.IsBuffer(glNameOf(first.get())), GL_TRUE);
    EXPECT_EQ(gl.IsBuffer(glNameOf(third.get())), GL_TRUE);
    EXPECT_NE(glNameOf(first.get()), glNameOf(third.get()));
    GLint64 size = 0;
    gl.GetNamedBufferParameteri64v(glNameOf(first.get()), GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 16);
    EXPECT_NE(glNameOf(second.get()), 0u);
}

TEST_F(LayerHooksTest, NoDeviceWithoutACurrentContext) {
    gl->release();
    ID3D11Device* none = createGLDevice();
    // Expected rather than asserted, so that the context is made current again below even if this
    // fails.
    EXPECT_EQ(none, nullptr);
    gl->makeCurrent();
    // The same call now succeeds, which shows that the null above came from the absent context
    // alone.
    Ref<ID3D11Device> made(createGLDevice());
    EXPECT_TRUE(made);
}

} // namespace

} // namespace velloran::gpu::test
