/*
 * Checks how the Direct3D 11 layer over OpenGL makes shader resource views, unordered access views
 * and textures, and how it refuses descriptions that break its rules. The refusal tests for views
 * walk tables: a row's resource is made, the hooks are cleared, the live count is taken, and the
 * one refused call is then held against the log, the violations and that count. Clearing has to
 * come after the resource is made, because that creation is logged too. The last two tests tie raw
 * views to limits of OpenGL itself: the size of a storage block and the alignment of a binding
 * offset.
 */
#include "layerTestFixture.h"

#include "gpu/GLLookEngine.h"
#include "gpu/detail/GLFunctions.h"

namespace velloran::gpu::test {

namespace {

using namespace d3d11;

using LayerViewTest = LayerTest;

// A refused view: nothing more alive, one call logged as created nothing and one violation.
void expectOneViolation(uint64_t live, const std::string& operation, const char* problem) {
    // The caller must clear the hooks and take the live count just before the refused call,
    // otherwise earlier calls are counted here as well.
    EXPECT_EQ(layerHooks().liveObjects(), live);
    // Asserted rather than expected because the next lines index entry 0. A failure leaves only
    // this helper, so the caller's loop goes on to its next row.
    ASSERT_EQ(layerHooks().calls().size(), 1u);
    EXPECT_EQ(layerHooks().calls()[0].operation, operation);
    EXPECT_EQ(layerHooks().calls()[0].created, 0u);
    ASSERT_EQ(layerHooks().violations().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the message must begin with the operation's name, a colon and a space.
    EXPECT_EQ(layerHooks().violations()[0].rfind(operation + ": ", 0), 0u)
        << layerHooks().violations()[0];
    EXPECT_TRUE(violated(problem)) << layerHooks().violations()[0];
}

TEST_F(LayerViewTest, RawViewsKeepTheirDescriptionAndResource) {
    // 64 bytes are 16 elements of 4 bytes. The resource view covers elements 4 to 11 and the
    // access view all 16, so both fit.
    Ref<ID3D11Buffer> buffer = rawBuffer(64);
    const D3D11_SHADER_RESOURCE_VIEW_DESC resourceDesc = rawResourceDesc(8, 4);
    const D3D11_UNORDERED_ACCESS_VIEW_DESC accessDesc = rawAccessDesc(16);
    Ref<ID3D11ShaderResourceView> resource;
    Ref<ID3D11UnorderedAccessView> access;
    ASSERT_EQ(device->CreateShaderResourceView(buffer.get(), &resourceDesc, resource.put()), S_OK);
    ASSERT_EQ(device->CreateUnorderedAccessView(buffer.get(), &accessDesc, access.put()), S_OK);

    D3D11_SHADER_RESOURCE_VIEW_DESC keptResource;
    resource->GetDesc(&keptResource);
    EXPECT_EQ(keptResource.BufferEx.FirstElement, 4u);
    EXPECT_EQ(keptResource.BufferEx.NumElements, 8u);
    D3D11_UNORDERED_ACCESS_VIEW_DESC keptAccess;
    access->GetDesc(&keptAccess);
    EXPECT_EQ(keptAccess.Buffer.NumElements, 16u);
    EXPECT_EQ(keptAccess.Buffer.Flags, D3D11_BUFFER_UAV_FLAG_RAW);

    // Both kinds of view are asked through their common base. GetResource hands out a new
    // reference, which the Ref inside the loop gives back after each pass.
    for (ID3D11View* view :
         {static_cast<ID3D11View*>(resource.get()), static_cast<ID3D11View*>(access.get())}) {
        Ref<ID3D11Resource> viewed;
        view->GetResource(viewed.put());
        EXPECT_EQ(viewed.get(), static_cast<ID3D11Resource*>(buffer.get()));
    }
    EXPECT_TRUE(layerHooks().violations().empty());
}

TEST_F(LayerViewTest, AViewHoldsItsResource) {
    Ref<ID3D11Buffer> buffer = rawBuffer(16);
    Ref<ID3D11ShaderResourceView> view = resourceView(buffer.get());
    // Counted while both the buffer and its view are alive. The serial is noted now because the
    // test's own reference to the buffer is about to go.
    const uint64_t live = layerHooks().liveObjects();
    const uint64_t serial = serialOf(buffer.get());
    buffer.reset();
    // Dropping the test's reference must not destroy the buffer, since the view still holds one.
    // The count therefore stays as it was.
    EXPECT_EQ(layerHooks().liveObjects(), live);
    Ref<ID3D11Resource> viewed;
    view->GetResource(viewed.put());
    EXPECT_EQ(serialOf(viewed.get()), serial);
    // This reference has to go before the view does, or the buffer would outlive the view and the
    // count would fall by one instead of two.
    viewed.reset();
    view.reset();
    EXPECT_EQ(layerHooks().liveObjects(), live - 2);
}

// One refused shader resource view: the buffer to make, the view to ask of it, and a piece of text
// the violation must contain.
struct BadResourceView {
    const char* name;
    D3D11_BUFFER_DESC buffer;
    D3D11_SHADER_RESOURCE_VIEW_DESC view;
    const char* problem;
};

D3D11_SHADER_RESOURCE_VIEW_DESC withResourceFormat(DXGI_FORMAT format) {
    D3D11_SHADER_RESOURCE_VIEW_DESC desc = rawResourceDesc(4);
    desc.Format = format;
    return desc;
}

// Replaces both flag fields but keeps the 16 byte size, so that a row built with it fails for its
// flags and not for its range.
D3D11_BUFFER_DESC withBufferFlags(UINT bind, UINT misc) {
    D3D11_BUFFER_DESC desc = rawBufferDesc(16);
    desc.BindFlags = bind;
    desc.MiscFlags = misc;
    return desc;
}

TEST_F(LayerViewTest, RefusesBrokenShaderResourceViews) {
    D3D11_SHADER_RESOURCE_VIEW_DESC plainBuffer = rawResourceDesc(4);
    plainBuffer.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    D3D11_SHADER_RESOURCE_VIEW_DESC notRaw = rawResourceDesc(4);
    notRaw.BufferEx.Flags = 0;
    // Each row changes one thing in a pair that would otherwise be valid: a 16 byte buffer, which
    // is 4 elements, and a raw view of it. For the range rows, 5 elements from 0 end at 5 and 1
    // element from 4 also ends at 5, both past 4. In the overflowing row 2 + 0xffffffff wraps to 1
    // in 32 bits, which would look in range, so the sum has to be checked without wrapping.
    const BadResourceView cases[] = {
        {"unknown format", rawBufferDesc(16), withResourceFormat(DXGI_FORMAT_UNKNOWN),
         "R32_TYPELESS"},
        {"float format", rawBufferDesc(16), withResourceFormat(DXGI_FORMAT_R32G32B32A32_FLOAT),
         "R32_TYPELESS"},
        {"buffer dimension", rawBufferDesc(16), plainBuffer, "BUFFEREX"},
        {"no raw flag", rawBufferDesc(16), notRaw, "raw flag"},
        {"buffer without raw views", withBufferFlags(D3D11_BIND_SHADER_RESOURCE, 0),
         rawResourceDesc(4), "allow raw views"},
        {"buffer not a shader resource",
         withBufferFlags(D3D11_BIND_UNORDERED_ACCESS, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS),
         rawResourceDesc(4), "shader resource bind flag"},
        {"no elements", rawBufferDesc(16), rawResourceDesc(0), "at least one element"},
        {"one element too many", rawBufferDesc(16), rawResourceDesc(5), "past the end"},
        {"starting at the end", rawBufferDesc(16), rawResourceDesc(1, 4), "past the end"},
        {"elements overflowing", rawBufferDesc(16), rawResourceDesc(0xffffffffu, 2),
         "past the end"},
    };
    for (const BadResourceView& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer itself must be valid in every row, also where it lacks a flag the view needs.
        // Only the view call may be refused.
        Ref<ID3D11Buffer> buffer = makeBuffer(c.buffer);
        layerHooks().clear();
        const uint64_t live = layerHooks().liveObjects();
        // A plain pointer that starts as null, so the check below shows that a refused call hands
        // out no object.
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(device->CreateShaderResourceView(buffer.get(), &c.view, &view), E_INVALIDARG);
        EXPECT_EQ(view, nullptr);
        expectOneViolation(live, "CreateShaderResourceView", c.problem);
    }
}

struct BadAccessView {
    const char* name;
    D3D11_BUFFER_DESC buffer;
    D3D11_UNORDERED_ACCESS_VIEW_DESC view;
    const char* problem;
};

// Takes the description by value and returns the changed copy, which lets a table row state its
// one deviation in place. The change is a plain function pointer, so the lambdas passed here
// cannot capture anything.
D3D11_UNORDERED_ACCESS_VIEW_DESC accessChanged(D3D11_UNORDERED_ACCESS_VIEW_DESC desc,
                                               void (*change)(D3D11_UNORDERED_ACCESS_VIEW_DESC&)) {
    change(desc);
    return desc;
}

TEST_F(LayerViewTest, RefusesBrokenBufferAccessViews) {
    // The same scheme as for shader resource views: 16 bytes hold 4 elements, so 3 elements from
    // element 2 end at 5 and are refused. The two flag rows each leave out just one of the flags a
    // raw access view needs.
    const BadAccessView cases[] = {
        {"float format", rawBufferDesc(16),
         accessChanged(rawAccessDesc(4), [](auto& d) { d.Format = DXGI_FORMAT_R8G8B8A8_UNORM; }),
         "R32_TYPELESS"},
        {"texture dimension", rawBufferDesc(16),
         accessChanged(rawAccessDesc(4),
                       [](auto& d) { d.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D; }),
         "BUFFER dimension"},
        {"no raw flag", rawBufferDesc(16),
         accessChanged(rawAccessDesc(4), [](auto& d) { d.Buffer.Flags = 0; }), "raw flag"},
        {"buffer without raw views", withBufferFlags(D3D11_BIND_UNORDERED_ACCESS, 0),
         rawAccessDesc(4), "allow raw views"},
        {"buffer not for unordered access",
         withBufferFlags(D3D11_BIND_SHADER_RESOURCE, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS),
         rawAccessDesc(4), "unordered access bind flag"},
        {"no elements", rawBufferDesc(16), rawAccessDesc(0), "at least one element"},
        {"past the end", rawBufferDesc(16), rawAccessDesc(3, 2), "past the end"},
    };
    for (const BadAccessView& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Buffer> buffer = makeBuffer(c.buffer);
        layerHooks().clear();
        const uint64_t live = layerHooks().liveObjects();
        ID3D11UnorderedAccessView* view = nullptr;
        EXPECT_EQ(device->CreateUnorderedAccessView(buffer.get(), &c.view, &view), E_INVALIDARG);
        EXPECT_EQ(view, nullptr);
        expectOneViolation(live, "CreateUnorderedAccessView", c.problem);
    }
}

// Here the row carries the texture's format and bind flags instead of a whole description, as the
// size is the same for all rows.
struct BadTextureView {
    const char* name;
    DXGI_FORMAT textureFormat;
    UINT bindFlags;
    D3D11_UNORDERED_ACCESS_VIEW_DESC view;
    const char* problem;
};

TEST_F(LayerViewTest, TextureAccessViewsNeedAFloatTextureForUnorderedAccess) {
    // Both formats are checked, the view's and the texture's: one row has a byte view on a float
    // texture, another a float view on a byte texture, and either is refused with the same
    // message.
    const BadTextureView cases[] = {
        {"buffer dimension", DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_UNORDERED_ACCESS,
         accessChanged(textureAccessDesc(),
                       [](auto& d) { d.ViewDimension = D3D11_UAV_DIMENSION_BUFFER; }),
         "TEXTURE2D dimension"},
        {"byte view format", DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_UNORDERED_ACCESS,
         accessChanged(textureAccessDesc(), [](auto& d) { d.Format = DXGI_FORMAT_R8G8B8A8_UNORM; }),
         "R32G32B32A32_FLOAT"},
        {"byte texture", DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_UNORDERED_ACCESS,
         textureAccessDesc(), "R32G32B32A32_FLOAT"},
        {"mip slice 1", DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_UNORDERED_ACCESS,
         accessChanged(textureAccessDesc(), [](auto& d) { d.Texture2D.MipSlice = 1; }),
         "mip slice 0"},
        {"texture not for unordered access", DXGI_FORMAT_R32G32B32A32_FLOAT,
         D3D11_BIND_SHADER_RESOURCE, textureAccessDesc(), "unordered access bind flag"},
    };
    for (const BadTextureView& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11_TEXTURE2D_DESC desc;
        desc.Width = 4;
        desc.Height = 2;
        desc.Format = c.textureFormat;
        desc.BindFlags = c.bindFlags;
        Ref<ID3D11Texture2D> texture;
        // Creation has to succeed for every row, the byte texture included, so that the refusal
        // below belongs to the view.
        ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
        layerHooks().clear();
        const uint64_t live = layerHooks().liveObjects();
        ID3D11UnorderedAccessView* view = nullptr;
        EXPECT_EQ(device->CreateUnorderedAccessView(texture.get(), &c.view, &view), E_INVALIDARG);
        EXPECT_EQ(view, nullptr);
        expectOneViolation(live, "CreateUnorderedAccessView (texture)", c.problem);
    }
    // The counterpart to the table: a view that breaks none of these rules is made, so the
    // refusals are not simply a refusal of all texture views.
    Ref<ID3D11Texture2D> texture = accessTexture(4);
    EXPECT_TRUE(accessView(texture.get()));
}

struct TextureCase {
    const char* name;
    D3D11_TEXTURE2D_DESC desc;
    HRESULT result;
};

// Starts from 8 by 4 texels and applies the change last, so a change can also override the size,
// as the row without a width does.
D3D11_TEXTURE2D_DESC textureDesc(DXGI_FORMAT format, void (*change)(D3D11_TEXTURE2D_DESC&)) {
    D3D11_TEXTURE2D_DESC desc;
    desc.Width = 8;
    desc.Height = 4;
    desc.Format = format;
    change(desc);
    return desc;
}

TEST_F(LayerViewTest, TexturesOfTheTwoFormatsKeepTheirDescription) {
    // Changes nothing, for rows in which the format alone decides the result.
    const auto same = [](D3D11_TEXTURE2D_DESC&) {};
    const TextureCase cases[] = {
        {"float", textureDesc(DXGI_FORMAT_R32G32B32A32_FLOAT, same), S_OK},
        {"bytes", textureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, same), S_OK},
        {"typeless", textureDesc(DXGI_FORMAT_R32_TYPELESS, same), E_INVALIDARG},
        {"unknown", textureDesc(DXGI_FORMAT_UNKNOWN, same), E_INVALIDARG},
        {"no width", textureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, [](auto& d) { d.Width = 0; }),
         E_INVALIDARG},
        {"two levels", textureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, [](auto& d) { d.MipLevels = 2; }),
         E_INVALIDARG},
        {"two layers", textureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, [](auto& d) { d.ArraySize = 2; }),
         E_INVALIDARG},
        {"multisampled",
         textureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, [](auto& d) { d.SampleDesc.Count = 4; }),
         E_INVALIDARG},
        {"staging",
         textureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, [](auto& d) { d.Usage = D3D11_USAGE_STAGING; }),
         E_INVALIDARG},
    };
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.name);
        layerHooks().clear();
        Ref<ID3D11Texture2D> texture;
        EXPECT_EQ(device->CreateTexture2D(&c.desc, nullptr, texture.put()), c.result);
        EXPECT_EQ(layerHooks().violations().size(), c.result == S_OK ? 0u : 1u);
        ASSERT_EQ(layerHooks().calls().size(), 1u);
        // Holds for both outcomes: a made texture is logged with its serial, and a refused one
        // with 0, which is also what serialOf gives for null.
        EXPECT_EQ(layerHooks().calls()[0].created, serialOf(texture.get()));
        if (c.result != S_OK) {
            EXPECT_FALSE(texture);
            continue;
        }
        D3D11_TEXTURE2D_DESC kept;
        texture->GetDesc(&kept);
        EXPECT_EQ(kept.Width, c.desc.Width);
        EXPECT_EQ(kept.Height, c.desc.Height);
        EXPECT_EQ(kept.Format, c.desc.Format);
        D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
        texture->GetType(&dimension);
        EXPECT_EQ(dimension, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
        EXPECT_NE(glNameOf(texture.get()), 0u);
    }
    // This description was accepted above with null data. With initial data beside it the call is
    // refused, so textures start without contents from the caller.
    const D3D11_TEXTURE2D_DESC desc = textureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, same);
    const uint32_t texel = 0;
    const D3D11_SUBRESOURCE_DATA initial{&texel, 4, 4};
    Ref<ID3D11Texture2D> texture;
    EXPECT_EQ(device->CreateTexture2D(&desc, &initial, texture.put()), E_INVALIDARG);
}

// The limit is in bytes, the element count in units of 4 bytes, and a limit of 0 means none.
struct LimitCase {
    const char* name;
    uint64_t limit;
    UINT elements;
    HRESULT result;
};

TEST_F(LayerViewTest, RawViewsStayWithinTheOpenGLEnginesStorageBlockLimit) {
    // 256 elements are 1024 bytes and just fit a limit of 1024, while 257 elements are 1028 bytes
    // and do not.
    const LimitCase cases[] = {
        {"no limit", 0, 257, S_OK},
        {"at the limit", 1024, 256, S_OK},
        {"one element over", 1024, 257, E_INVALIDARG},
        {"far over", 64, 257, E_INVALIDARG},
    };
    // Large enough for the longest view in the table, so a refusal comes from the limit and not
    // from the end of the buffer.
    const D3D11_BUFFER_DESC bufferDesc = rawBufferDesc(4 * 257);
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Like the OpenGL engine, a device takes the limit when it is made.
        detail::limitGLStorageBlock(c.limit);
        const Ref<ID3D11Device> limited(createGLDevice());
        ASSERT_TRUE(limited);
        layerHooks().clear();
        Ref<ID3D11Buffer> buffer;
        // The buffer is made even where its 1028 bytes exceed the limit: the limit binds what a
        // view covers, not how large a buffer is.
        ASSERT_EQ(limited->CreateBuffer(&bufferDesc, nullptr, buffer.put()), S_OK);
        const D3D11_SHADER_RESOURCE_VIEW_DESC resourceDesc = rawResourceDesc(c.elements);
        const D3D11_UNORDERED_ACCESS_VIEW_DESC accessDesc = rawAccessDesc(c.elements);
        Ref<ID3D11ShaderResourceView> resource;
        Ref<ID3D11UnorderedAccessView> access;
        EXPECT_EQ(limited->CreateShaderResourceView(buffer.get(), &resourceDesc, resource.put()),
                  c.result);
        EXPECT_EQ(limited->CreateUnorderedAccessView(buffer.get(), &accessDesc, access.put()),
                  c.result);
        EXPECT_EQ(bool(resource), c.result == S_OK);
        EXPECT_EQ(bool(access), c.result == S_OK);

        Ref<ID3D11Buffer> earlier = rawBuffer(4 * 257);
        const D3D11_SHADER_RESOURCE_VIEW_DESC whole = rawResourceDesc(257);
        Ref<ID3D11ShaderResourceView> unlimited;
        EXPECT_EQ(device->CreateShaderResourceView(earlier.get(), &whole, unlimited.put()), S_OK)
            << "a device made before the limit keeps its own";
    }
}

TEST_F(LayerViewTest, RawViewsStartAtOffsetsOpenGLCanBind) {
    // This local hides the fixture's own member of the same name for the rest of the test.
    gpu::detail::GLFunctions gl;
    ASSERT_TRUE(gpu::detail::loadGLFunctions(gl));
    GLint alignment = 0;
    gl.GetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &alignment);
    ASSERT_GE(alignment, 4);
    // OpenGL states the alignment in bytes, while a view's first element counts 4 byte steps. With
    // an alignment of 16 this gives 4.
    const UINT aligned = static_cast<UINT>(alignment) / 4;
    // Keeps each view inside the buffer, whatever the alignment. In the tightest case, an
    // alignment of 4, the buffer has 8 elements and the farthest view ends at 3 + 4 = 7.
    Ref<ID3D11Buffer> buffer = rawBuffer(8 * static_cast<UINT>(alignment));
    // With an alignment of 16, first elements 0, 4 and 12 lie at bytes 0, 16 and 48 and are
    // accepted, while 1 and 5 lie at bytes 4 and 20 and are refused. With an alignment of 4 every
    // element is a valid start, so the last two rows succeed as well.
    const std::pair<UINT, HRESULT> cases[] = {
        {0, S_OK},
        {aligned, S_OK},
        {3 * aligned, S_OK},
        {1, alignment > 4 ? E_INVALIDARG : S_OK},
        {aligned + 1, alignment > 4 ? E_INVALIDARG : S_OK},
    };
    for (const auto& [first, result] : cases) {
        SCOPED_TRACE(first);
        const D3D11_SHADER_RESOURCE_VIEW_DESC resourceDesc = rawResourceDesc(4, first);
        const D3D11_UNORDERED_ACCESS_VIEW_DESC accessDesc = rawAccessDesc(4, first);
        Ref<ID3D11ShaderResourceView> resource;
        Ref<ID3D11UnorderedAccessView> access;
        EXPECT_EQ(device->CreateShaderResourceView(buffer.get(), &resourceDesc, resource.put()),
                  result);
        EXPECT_EQ(device->CreateUnorderedAccessView(buffer.get(), &accessDesc, access.put()),
                  result);
    }
}

} // namespace

} // namespace velloran::gpu::test
