/*
 * Tests the Direct3D 11 look engine through the LookEngine interface by running real kernels and
 * comparing buffer contents, bound views and thrown messages. A test typically fills numbered
 * slots, dispatches or copies between them and reads the bytes back, while the call log in
 * layerHooks shows which Direct3D calls that took. The log grows until it is cleared, so a count
 * covers everything since the last clear, including the engine's construction. Failures and
 * unanswered queries are set through the same hooks object, which outlives each test.
 */
#include "layerFixtures.h"

#include "gpu/KernelNames.h"
#include "gpu/LookBindings.h"
#include "gpu/LookSlots.h"
#include "gpu/LookTargets.h"
#include "gpu/d3d11/D3D11KernelTable.h"
#include "gpu/d3d11/D3D11LookEngine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace velloran::gpu::test {
namespace {

using namespace d3d11;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Both ways a kernel can reach a buffer: reading through a t slot and writing through a u slot.
constexpr UINT rawBinds = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS;

std::vector<uint8_t> bytesOf(std::initializer_list<uint8_t> values) { return values; }

// Copies the values' memory as it stands, so the result has the host's byte order and can be
// compared directly with what readBuffer returns.
template <class T>
std::vector<uint8_t> bytesOf(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The strands 0 (points 0-1) and 1 (points 2-4), and PointStrands' block for them.
const std::vector<uint32_t> twoStrandOffsets = {0, 2, 5};
// The 5 matches the last offset above, which is also the total number of points.
const std::vector<uint32_t> pointStrandsBlock = lookBlock({2, 0, 5, 0});

class D3D11LookEngineTest : public D3D11EngineTest {
protected:
    // Each point learns its strand: a real kernel run through the engine's bindings.
    void runPointStrands(LookEngine& on) {
        // 12 bytes are the three offsets and 20 bytes are one 32-bit strand index for each of the
        // five points. The output is only reserved, so whatever is read from it later must come
        // from the kernel.
        on.upload(slot::offsets, twoStrandOffsets.data(), 12, false);
        on.reserveBuffer(slot::pointStrands, 20);
        on.uploadConstants(pointStrandsBlock.data(), 1, 256);
        LookBindings bindings;
        bindings.out = slot::pointStrands;
        on.dispatch(kernel::PointStrands, 0, bindings, 1, 1);
    }

    // Returns the views at t0-t8 for comparison only. CSGetShaderResources adds a reference to
    // each view, which is dropped at once, so the pointers stay valid just as long as the context
    // or the test holds the views.
    std::vector<ID3D11ShaderResourceView*> boundResources() {
        std::vector<ID3D11ShaderResourceView*> views(9, nullptr);
        context->CSGetShaderResources(0, 9, views.data());
        for (ID3D11ShaderResourceView* view : views) {
            if (view)
                view->Release();
        }
        return views;
    }

    // The same for u0-u3, where u3 is the point texture's place.
    std::vector<ID3D11UnorderedAccessView*> boundAccessViews() {
        std::vector<ID3D11UnorderedAccessView*> views(4, nullptr);
        context->CSGetUnorderedAccessViews(0, 4, views.data());
        for (ID3D11UnorderedAccessView* view : views) {
            if (view)
                view->Release();
        }
        return views;
    }
};

TEST_F(D3D11LookEngineTest, UploadsRoundSizesAndRecreateOnlyWhenTheyChange) {
    const std::vector<uint8_t> six = bytesOf({1, 2, 3, 4, 5, 6});
    engine->upload(5, six.data(), 6, false);
    // 6 bytes round up to the next multiple of 4, and the two added bytes read as zeros.
    EXPECT_EQ(engine->bufferBytes(), 8u);
    EXPECT_EQ(engine->readBuffer(5, 8), bytesOf({1, 2, 3, 4, 5, 6, 0, 0}));

    // Later counts are compared with this one, so that buffers created earlier do not matter.
    const size_t created = callsOf("CreateBuffer").size();
    const std::vector<uint8_t> seven = bytesOf({9, 9, 9, 9, 9, 9, 9});
    // 7 bytes also round up to 8, so the buffer is kept. Its last byte must be 0 again, which
    // shows that the padding is written along with the data.
    engine->upload(5, seven.data(), 7, false);
    EXPECT_EQ(callsOf("CreateBuffer").size(), created) << "a same-size upload re-created";
    EXPECT_EQ(engine->readBuffer(5, 8), bytesOf({9, 9, 9, 9, 9, 9, 9, 0}));

    // The size stays the same, but bind flags are fixed when a Direct3D buffer is created, so a
    // writable slot needs a new buffer. The single unordered access view shows that the two
    // read-only uploads made none.
    engine->upload(5, seven.data(), 7, true);
    EXPECT_EQ(callsOf("CreateBuffer").size(), created + 1) << "writability changed";
    EXPECT_EQ(callsOf("CreateUnorderedAccessView").size(), 1u);

    // 0 bytes keep a 4-byte buffer and write nothing into it.
    const std::vector<uint8_t> ones = bytesOf({7, 7, 7, 7});
    engine->upload(6, ones.data(), 4, false);
    // An empty upload needs the 4-byte minimum, which the slot already has, so the buffer stays
    // and the old bytes remain readable.
    engine->upload(6, nullptr, 0, false);
    EXPECT_EQ(engine->readBuffer(6, 4), ones);
    EXPECT_EQ(engine->bufferBytes(), 8u + 4u);
}

TEST_F(D3D11LookEngineTest, UpdatesAndReadsHandleMissingSlotsAndShortBuffers) {
    const std::vector<uint8_t> word = bytesOf({1, 2, 3, 4});
    // Updating an empty slot does nothing: it neither throws nor creates a buffer.
    engine->updateBuffer(5, 0, word.data(), 4);
    EXPECT_FALSE(engine->hasBuffer(5)) << "an update made a buffer";

    // A missing slot reads as zeros of the requested length, and the GPU is not involved, as the
    // absence of a staging buffer shows.
    EXPECT_EQ(engine->readBuffer(5, 6), std::vector<uint8_t>(6, 0)) << "missing slot";
    EXPECT_TRUE(callsOf("CreateBuffer (staging)").empty());

    engine->upload(5, word.data(), 4, false);
    const std::vector<uint8_t> two = bytesOf({8, 9});
    // Offset and size count bytes and need no 4-byte alignment: 2 bytes at offset 1 replace the
    // middle of the word and leave both ends alone.
    engine->updateBuffer(5, 1, two.data(), 2);
    EXPECT_EQ(engine->readBuffer(5, 4), bytesOf({1, 8, 9, 4}));
    // Past the buffer's end the tail reads as zeros, the head as the buffer holds it.
    EXPECT_EQ(engine->readBuffer(5, 10), bytesOf({1, 8, 9, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(engine->readBuffer(5, 0), std::vector<uint8_t>{});
}

TEST_F(D3D11LookEngineTest, CopiesByteRangesBetweenSlots) {
    const std::vector<uint8_t> source = bytesOf({1, 2, 3, 4, 5, 6, 7, 8});
    engine->upload(5, source.data(), 8, false);
    engine->reserveBuffer(6, 8);
    // The numbers are the byte count, the source offset and the target offset, so bytes 4-7 of
    // slot 5 land at the start of slot 6.
    engine->copyBuffer(5, 6, 4, 4, 0);
    engine->copyBuffer(5, 6, 0, 0, 4); // nothing for 0 bytes
    EXPECT_EQ(engine->readBuffer(6, 4), bytesOf({5, 6, 7, 8}));
}

TEST_F(D3D11LookEngineTest, BorrowsASiblingsBufferAndReplacesItOnUpload) {
    std::unique_ptr<LookEngine> sibling = engine->createSibling();
    // The sibling's slot 2 is still empty, and borrowing from an empty slot throws instead of
    // leaving slot 5 unbound.
    EXPECT_EQ(thrownBy([&] { engine->borrowBuffer(5, sibling.get(), 2); }),
              "GPU preview: a sibling's buffer to borrow is missing");

    const std::vector<uint8_t> theirs = bytesOf({1, 2, 3, 4});
    sibling->upload(2, theirs.data(), 4, true);
    engine->borrowBuffer(5, sibling.get(), 2);
    EXPECT_EQ(engine->readBuffer(5, 4), theirs);

    // Writing the slot gives it a buffer of its own; the sibling's data stays.
    const std::vector<uint8_t> mine = bytesOf({9, 9, 9, 9});
    // Size and writability match the borrowed buffer, so reusing it as an ordinary upload does
    // would overwrite the sibling's data. The upload has to notice that the buffer is borrowed.
    engine->upload(5, mine.data(), 4, true);
    EXPECT_EQ(engine->readBuffer(5, 4), mine);
    EXPECT_EQ(sibling->readBuffer(2, 4), theirs);
}

TEST_F(D3D11LookEngineTest, CountsOwnBuffersAndConstantBlocksOnly) {
    // One block is 256 bytes, or 64 values of 32 bits, so this holds three blocks.
    const std::vector<uint32_t> blocks(64 * 3, 0);
    engine->uploadConstants(blocks.data(), 3, 256);
    // Two blocks fit in the three buffers already made, so no buffer is created and none is
    // dropped.
    engine->uploadConstants(blocks.data(), 2, 256);
    EXPECT_EQ(callsOf("CreateBuffer (constants)").size(), 3u) << "the list only grows";
    Ref<ID3D11Buffer> positions = viewportBuffer(64, rawBinds);
    Ref<ID3D11Buffer> uvWidths = viewportBuffer(64, rawBinds);
    LookTargets targets;
    targets.positions = positions.get();
    targets.uvWidths = uvWidths.get();
    engine->bindTargets(targets, false, 64, 64);
    engine->reserveBuffer(5, 10);
    // Three blocks give 768 bytes, and the 10 reserved bytes round up to 12. The two viewport
    // buffers of 64 bytes belong to the caller and are left out.
    EXPECT_EQ(engine->bufferBytes(), 3u * 256u + 12u);
}

// Each case asks for 16 bytes of positions. A viewport buffer that can take them through a raw
// unordered access view is written directly; otherwise the engine writes a buffer of its own, and
// publishTargets copies the result over.
TEST_F(D3D11LookEngineTest, WritesUsableViewportBuffersInPlaceAndOthersThroughFallbacks) {
    struct Case {
        const char* name;
        UINT bindFlags;
        UINT miscFlags;
        uint64_t size;
        bool direct;
    };
    const Case cases[] = {
        {"usable", rawBinds, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 16, true},
        {"no unordered access", D3D11_BIND_SHADER_RESOURCE,
         D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 16, false},
        {"no raw views", rawBinds, 0, 16, false},
        {"too small", rawBinds, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 8, false},
    };
    const std::vector<uint8_t> points =
        bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Buffer> viewport = viewportBuffer(c.size, c.bindFlags, c.miscFlags);
        LookTargets targets;
        targets.positions = viewport.get();
        // The return value tells whether the given targets are written in place, but the slot is
        // usable in either case.
        EXPECT_EQ(engine->bindTargets(targets, false, 16, 0), c.direct);
        EXPECT_TRUE(engine->hasBuffer(slot::positions));
        EXPECT_FALSE(engine->hasBuffer(slot::normals)) << "only the first target without all";
        engine->upload(5, points.data(), 16, false);
        // The copy addresses the slot and not the viewport buffer, so the same code runs with and
        // without a fallback.
        engine->copyBuffer(5, slot::positions, 16, 0, 0);
        EXPECT_EQ(engine->readBuffer(slot::positions, 16), points);
        engine->publishTargets(false, 16);
        // The copy to the viewport is cut to what its buffer holds: in the 8-byte case only the
        // first 8 of the 16 bytes arrive.
        const uint64_t shown = std::min<uint64_t>(c.size, 16);
        EXPECT_EQ(readBytes(viewport.get()),
                  std::vector<uint8_t>(points.begin(), points.begin() + shown));
        // Both calls are needed to start the next case from an empty slot: one lets go of the
        // viewport's buffers, the other drops a fallback the engine may have made.
        engine->releaseTargets();
        engine->releaseBuffer(slot::positions);
        EXPECT_FALSE(engine->hasBuffer(slot::positions));
    }
}

TEST_F(D3D11LookEngineTest, BindsAllFourTargetsAndTheUvWidthsWhenAsked) {
    std::vector<Ref<ID3D11Buffer>> viewport;
    for (int i = 0; i < 4; ++i)
        viewport.push_back(viewportBuffer(24, rawBinds));
    Ref<ID3D11Buffer> uvWidths = viewportBuffer(16, rawBinds);
    LookTargets targets;
    targets.positions = viewport[0].get();
    targets.normals = viewport[1].get();
    // The tangents are left out on purpose, so viewport[2] stays unused.
    targets.sides = viewport[3].get();
    targets.uvWidths = uvWidths.get();
    // The result is true although the tangents use a fallback: a target that was never given does
    // not count as one that could not be written in place.
    EXPECT_TRUE(engine->bindTargets(targets, true, 24, 16));
    EXPECT_TRUE(engine->hasBuffer(slot::tangents)) << "a target not given takes a fallback";
    EXPECT_TRUE(engine->hasBuffer(slot::uvWidths));
    EXPECT_EQ(engine->bufferBytes(), 24u) << "only the fallback is the engine's";
    // The uv-widths buffer holds 16 bytes and 32 are asked for. Its slot is left empty, without a
    // fallback, and the result still speaks only for the other targets.
    EXPECT_TRUE(engine->bindTargets(targets, true, 24, 32)) << "the uv-widths do not count";
    EXPECT_FALSE(engine->hasBuffer(slot::uvWidths)) << "too few uv bytes";
}

// The three textures differ in one property at a time: wrong format, missing unordered access
// flag, and a correct one whose stated width is first wrong and then right.
TEST_F(D3D11LookEngineTest, RefusesUnbindableTargetsWithTheirMessages) {
    Ref<ID3D11Texture2D> bytesTexture =
        makeTexture(8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_UNORDERED_ACCESS);
    Ref<ID3D11Texture2D> readOnly =
        makeTexture(8, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    Ref<ID3D11Texture2D> floats =
        makeTexture(8, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_UNORDERED_ACCESS);
    auto bindTexture = [&](ID3D11Texture2D* texture, int32_t width) {
        LookTargets targets;
        targets.pointTexture = texture;
        targets.textureWidth = width;
        engine->bindTargets(targets, false, 16, 0);
    };
    const std::string notRgba =
        "GPU preview: the point texture is not an RGBA32F texture compute may write";
    EXPECT_EQ(thrownBy([&] { bindTexture(bytesTexture.get(), 8); }), notRgba);
    EXPECT_EQ(thrownBy([&] { bindTexture(readOnly.get(), 8); }), notRgba);
    EXPECT_EQ(thrownBy([&] { bindTexture(floats.get(), 7); }),
              "GPU preview: the point texture is not as wide as said");
    EXPECT_EQ(thrownBy([&] { bindTexture(floats.get(), 8); }), "nothing thrown");
    // Only the accepted call got as far as creating a view, so the refused ones were turned down
    // before that.
    EXPECT_EQ(callsOf("CreateUnorderedAccessView (texture)").size(), 1u);

    // Releasing the targets drops the point texture too, so a dispatch that asks for the image now
    // has nothing to write to.
    engine->releaseTargets();
    LookBindings image;
    image.image = 1;
    EXPECT_EQ(thrownBy([&] { engine->dispatch(kernel::PointsTexture, 0, image, 1, 1); }),
              "GPU preview: no point texture bound");
    // Slot 5 is a valid source, so the errors below can only come from the target slots. The
    // uv-widths have a message of their own.
    engine->reserveBuffer(5, 16);
    EXPECT_EQ(thrownBy([&] { engine->copyBuffer(5, slot::normals, 16, 0, 0); }),
              "GPU preview: an output not bound");
    EXPECT_EQ(thrownBy([&] { engine->copyBuffer(5, slot::uvWidths, 16, 0, 0); }),
              "GPU preview: the uvs not bound");
}

// Each case lets the nth call of one operation fail and expects the engine to throw a message with
// the call's name and the HRESULT in hex. Operation names are matched exactly, so failing
// CreateBuffer leaves the constants and staging variants alone.
TEST_F(D3D11LookEngineTest, NamesEveryFailingCallInItsMessage) {
    struct Case {
        std::string operation;
        int nth;
        HRESULT code;
        std::string message;
        std::function<void()> action;
    };
    const auto construct = [this] { createD3D11LookEngine(device.get()); };
    // Even 0 bytes create a 4-byte buffer, and a writable one needs both kinds of view, so this
    // one action reaches three different calls.
    const auto upload = [this] { engine->upload(5, nullptr, 0, true); };
    // Reading goes through a staging buffer that is then mapped, which reaches the two remaining
    // buffer calls.
    const auto read = [this] {
        engine->upload(5, nullptr, 0, false);
        engine->readBuffer(5, 4);
    };
    // Shader failures are named after the kernel and not after the Direct3D call, so the 1st and
    // the 25th report different names. The 54th CreateQuery must still belong to the construction,
    // or that case would throw nothing.
    const std::vector<Case> cases = {
        {"CreateComputeShader", 1, E_INVALIDARG, "GPU preview: InterpolateCS failed (0x80070057)",
         construct},
        {"CreateComputeShader", 25, E_OUTOFMEMORY, "GPU preview: CollideCS failed (0x8007000e)",
         construct},
        {"CreateQuery", 1, E_OUTOFMEMORY, "GPU preview: CreateQuery failed (0x8007000e)",
         construct},
        {"CreateQuery", 54, E_OUTOFMEMORY, "GPU preview: CreateQuery failed (0x8007000e)",
         construct},
        {"CreateQuery", 1, E_OUTOFMEMORY, "GPU preview: CreateQuery failed (0x8007000e)",
         [this] { engine->createSibling(); }},
        {"CreateQuery (event)", 1, E_OUTOFMEMORY,
         "GPU preview: CreateQuery (event) failed (0x8007000e)", [this] { engine->finish(); }},
        {"CreateBuffer", 1, E_OUTOFMEMORY, "GPU preview: CreateBuffer failed (0x8007000e)", upload},
        {"CreateBuffer (constants)", 2, E_OUTOFMEMORY,
         "GPU preview: CreateBuffer (constants) failed (0x8007000e)",
         [this] {
             // 128 values make two blocks, so the failure hits the second buffer after the first
             // has been created.
             const std::vector<uint32_t> blocks(128, 0);
             engine->uploadConstants(blocks.data(), 2, 256);
         }},
        {"CreateBuffer (staging)", 1, E_OUTOFMEMORY,
         "GPU preview: CreateBuffer (staging) failed (0x8007000e)", read},
        {"Map", 1, E_OUTOFMEMORY, "GPU preview: Map failed (0x8007000e)", read},
        {"CreateShaderResourceView", 1, E_OUTOFMEMORY,
         "GPU preview: CreateShaderResourceView failed (0x8007000e)", upload},
        {"CreateUnorderedAccessView", 1, E_OUTOFMEMORY,
         "GPU preview: CreateUnorderedAccessView failed (0x8007000e)", upload},
        {"CreateUnorderedAccessView (texture)", 1, E_OUTOFMEMORY,
         "GPU preview: CreateUnorderedAccessView (texture) failed (0x8007000e)",
         [this] {
             Ref<ID3D11Texture2D> texture =
                 makeTexture(4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_UNORDERED_ACCESS);
             LookTargets targets;
             targets.pointTexture = texture.get();
             targets.textureWidth = 4;
             engine->bindTargets(targets, false, 4, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation + " #" + std::to_string(c.nth));
        // Counting starts here, so calls made while the fixture was set up do not use up nth.
        layerHooks().failCall(c.operation, c.nth, c.code);
        EXPECT_EQ(thrownBy([&] { c.action(); }), c.message);
        layerHooks().clear();
        // Without this a buffer left by one case would be reused by the next upload, and the call
        // that should fail would not happen.
        engine->releaseBuffer(5);
    }
    EXPECT_EQ(thrownBy([] { createD3D11LookEngine(nullptr); }), "GPU preview: no device");
}

TEST_F(D3D11LookEngineTest, RunsAKernelThroughItsBindingsAndUnbindsEverythingAfter) {
    runPointStrands(*engine);
    // With the offsets 0, 2 and 5, points 0-1 belong to strand 0 and points 2-4 to strand 1.
    EXPECT_EQ(engine->readBuffer(slot::pointStrands, 20),
              bytesOf(std::vector<uint32_t>{0, 0, 1, 1, 1}));

    const std::vector<LayerCall> dispatches = callsOf("Dispatch");
    ASSERT_EQ(dispatches.size(), 1u);
    const std::vector<LayerCall> buffers = callsOf("CreateBuffer");
    // The offsets come first and the point strands second. Constant and staging buffers are logged
    // under other names and do not shift these positions.
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_THAT(dispatches[0].groups, ElementsAre(1u, 1u, 1u));
    EXPECT_EQ(dispatches[0].resources[0], buffers[0].created) << "offsets at t0";
    // The point strands have a read slot at t8, but Direct3D does not allow a resource to be bound
    // for reading and writing at once, so the engine must leave t8 empty here.
    EXPECT_EQ(dispatches[0].resources[8], 0u) << "the point strands are the output";
    EXPECT_EQ(dispatches[0].unorderedAccess[0], buffers[1].created);
    EXPECT_EQ(dispatches[0].constants, callsOf("CreateBuffer (constants)").at(0).created);
    // The shaders are created in the order of the kernel numbers, which lets the number serve as
    // an index into the log.
    EXPECT_EQ(dispatches[0].shader,
              callsOf("CreateComputeShader").at(kernel::PointStrands).created);
    // Views left bound would clash with the next dispatch that uses the same buffers the other way
    // round.
    EXPECT_THAT(boundResources(), ::testing::Each(nullptr));
    EXPECT_THAT(boundAccessViews(), ::testing::Each(nullptr));

    // No groups: the views are bound and unbound, nothing runs.
    layerHooks().clear();
    LookBindings bindings;
    bindings.in = slot::offsets;
    bindings.out = slot::pointStrands;
    engine->dispatch(kernel::PointStrands, 0, bindings, 0, 4);
    engine->dispatch(kernel::PointStrands, 0, bindings, 4, 0);
    EXPECT_TRUE(callsOf("Dispatch").empty());
    // Two dispatches with one call to bind and one to unbind make four.
    EXPECT_EQ(callsOf("CSSetShaderResources").size(), 4u);
    EXPECT_THAT(boundResources(), ::testing::Each(nullptr));
}

// Repeats take the given block and the one after it in turn, so a kernel can tell odd passes from
// even ones without new uploads.
TEST_F(D3D11LookEngineTest, RepeatedDispatchesAlternateTwoBlocks) {
    const std::vector<uint32_t> blocks(64 * 3, 0);
    engine->uploadConstants(blocks.data(), 3, 256);
    const std::vector<LayerCall> constants = callsOf("CreateBuffer (constants)");
    ASSERT_EQ(constants.size(), 3u);
    engine->reserveBuffer(5, 16);
    LookBindings bindings;
    bindings.out = 5;

    // Clears away the setup calls, so that the empty log below proves that count 0 makes no call
    // at all.
    layerHooks().clear();
    engine->dispatchRepeated(kernel::GridClear, 1, bindings, 1, 1, 0);
    EXPECT_TRUE(layerHooks().calls().empty()) << "count 0 binds nothing";

    engine->dispatchRepeated(kernel::GridClear, 1, bindings, 1, 1, 3);
    std::vector<uint64_t> used;
    for (const LayerCall& call : callsOf("Dispatch"))
        used.push_back(call.constants);
    // Starting at block 1, three repeats use blocks 1, 2 and 1; block 0 is never touched.
    EXPECT_THAT(used,
                ElementsAre(constants[1].created, constants[2].created, constants[1].created));
    EXPECT_EQ(callsOf("CSSetShader").size(), 1u) << "bound once for every repeat";

    // With the point texture every repeat is a dispatch of its own.
    Ref<ID3D11Texture2D> texture =
        makeTexture(4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_UNORDERED_ACCESS);
    LookTargets targets;
    targets.pointTexture = texture.get();
    targets.textureWidth = 4;
    engine->bindTargets(targets, false, 16, 0);
    layerHooks().clear();
    LookBindings image;
    image.image = 1;
    engine->dispatchRepeated(kernel::PointsTexture, 0, image, 1, 1, 3);
    EXPECT_EQ(callsOf("Dispatch").size(), 3u);
    // Three shader bindings instead of the single one above show that each repeat binds and
    // unbinds for itself.
    EXPECT_EQ(callsOf("CSSetShader").size(), 3u);
    EXPECT_THAT(boundAccessViews(), ::testing::Each(nullptr));
}

TEST_F(D3D11LookEngineTest, GivesTheCallersComputeStateBack) {
    // The viewport's own bindings: a shader, b0, every t and u slot.
    const D3D11Kernel& kernel = d3d11KernelTable()[kernel::Share];
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(device->CreateComputeShader(kernel.bytecode, kernel.size, nullptr, shader.put()),
              S_OK);
    D3D11_BUFFER_DESC constantDesc;
    constantDesc.ByteWidth = 256;
    constantDesc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    Ref<ID3D11Buffer> constants;
    ASSERT_EQ(device->CreateBuffer(&constantDesc, nullptr, constants.put()), S_OK);
    std::vector<Ref<ID3D11Buffer>> buffers;
    std::vector<Ref<ID3D11ShaderResourceView>> resources(9);
    std::vector<Ref<ID3D11UnorderedAccessView>> access(4);
    // Twelve separate buffers serve t0-t8 and u0-u2: index 8 goes to t8 and index 9 to u0. Sharing
    // a buffer between the two groups would make the context unbind one of its views.
    for (int i = 0; i < 12; ++i) {
        buffers.push_back(rawBuffer(16));
        if (i < 9)
            resources[i] = resourceView(buffers.back().get());
        else
            access[i - 9] = accessView(buffers.back().get());
    }
    // u3 is the point texture's place.
    const Ref<ID3D11Texture2D> texture = accessTexture(4);
    access[3] = accessView(texture.get());
    context->CSSetShader(shader.get(), nullptr, 0);
    ID3D11Buffer* b0 = constants.get();
    context->CSSetConstantBuffers(0, 1, &b0);
    std::vector<ID3D11ShaderResourceView*> t;
    for (const auto& view : resources)
        t.push_back(view.get());
    context->CSSetShaderResources(0, 9, t.data());
    std::vector<ID3D11UnorderedAccessView*> u;
    for (const auto& view : access)
        u.push_back(view.get());
    context->CSSetUnorderedAccessViews(0, 4, u.data(), nullptr);

    // From here to restoreState the engine replaces the shader, b0 and some of the views, and its
    // dispatch leaves the view slots empty. The bindings can therefore only come back from what
    // saveState kept.
    EXPECT_TRUE(engine->saveState());
    runPointStrands(*engine);
    engine->restoreState(0);

    ID3D11ComputeShader* boundShader = nullptr;
    context->CSGetShader(&boundShader, nullptr, nullptr);
    // CSGetShader has added a reference, which this Ref takes over and releases.
    const Ref<ID3D11ComputeShader> shaderHeld(boundShader);
    EXPECT_EQ(boundShader, shader.get());
    ID3D11Buffer* boundConstants = nullptr;
    context->CSGetConstantBuffers(0, 1, &boundConstants);
    const Ref<ID3D11Buffer> constantsHeld(boundConstants);
    EXPECT_EQ(boundConstants, constants.get());
    EXPECT_THAT(boundResources(), ElementsAreArray(t));
    EXPECT_THAT(boundAccessViews(), ElementsAreArray(u));

    // Empties every slot again, so that the context no longer holds the objects made in this test.
    const std::vector<ID3D11ShaderResourceView*> noResources(9, nullptr);
    context->CSSetShaderResources(0, 9, noResources.data());
    const std::vector<ID3D11UnorderedAccessView*> noAccess(4, nullptr);
    context->CSSetUnorderedAccessViews(0, 4, noAccess.data(), nullptr);
    context->CSSetShader(nullptr, nullptr, 0);
    ID3D11Buffer* noBuffer = nullptr;
    context->CSSetConstantBuffers(0, 1, &noBuffer);
}

TEST_F(D3D11LookEngineTest, SiblingRunsOnAfterItsParentIsGone) {
    std::unique_ptr<LookEngine> sibling = engine->createSibling();
    EXPECT_EQ(sibling->backend(), LookBackend::DirectX11);
    EXPECT_EQ(sibling->nativeDevice(), device.get());
    // The count covers the construction of both engines, so it would be twice as high if the
    // sibling compiled its own shaders.
    EXPECT_EQ(callsOf("CreateComputeShader").size(), std::size_t{kernelCount})
        << "shared, not made again";
    // The sibling must hold its own references to the shared shaders, or this would destroy them
    // before the dispatch below.
    engine.reset();
    runPointStrands(*sibling);
    EXPECT_EQ(sibling->readBuffer(slot::pointStrands, 20),
              bytesOf(std::vector<uint32_t>{0, 0, 1, 1, 1}));
}

TEST_F(D3D11LookEngineTest, ReadsUpToFiftyThreeTimestampsOnceAnswered) {
    EXPECT_TRUE(engine->saveState());
    engine->timestamp(0);
    runPointStrands(*engine);
    // The timestamps have places 0-52. The last step of this loop and the 1000 below lie beyond
    // them and must be ignored without harm.
    for (uint64_t i = 1; i <= 53; ++i)
        engine->timestamp(i);
    engine->timestamp(1000);
    layerHooks().leaveQueriesUnanswered(true);
    // Asks for 100 timestamps, but only the 53 places that exist are reported.
    engine->restoreState(100);

    std::vector<uint64_t> ticks;
    double frequency = -1.0;
    EXPECT_FALSE(engine->readTimings(false, ticks, frequency)) << "not answered yet";
    // Clearing the hooks does not reset this switch, so it has to be turned back by hand.
    layerHooks().leaveQueriesUnanswered(false);
    engine->finish();
    ASSERT_TRUE(engine->readTimings(false, ticks, frequency)) << "still pending";
    EXPECT_EQ(ticks.size(), 53u);
    // Timestamp 0 was taken before the kernel and 1 after it; equal ticks are allowed, as the work
    // may be shorter than one tick.
    EXPECT_LE(ticks[0], ticks[1]);
    EXPECT_EQ(frequency, 1e9);
    // A successful read uses the timings up, so the next one reports nothing.
    EXPECT_FALSE(engine->readTimings(true, ticks, frequency)) << "read once";

    // A disjoint interval's ticks are not comparable: frequency 0.
    layerHooks().reportDisjoint(true);
    engine->saveState();
    engine->timestamp(0);
    engine->restoreState(1);
    ASSERT_TRUE(engine->readTimings(true, ticks, frequency));
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_EQ(frequency, 0.0);
}

TEST_F(D3D11LookEngineTest, ASilentDeviceEndsTheWaitsInsteadOfHanging) {
    engine->saveState();
    engine->timestamp(0);
    engine->restoreState(1);
    layerHooks().leaveQueriesUnanswered(true);
    // A steady clock is not moved by changes to the system time, which could otherwise break the
    // lower bound. This test takes at least five seconds.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(thrownBy([&] { engine->finish(); }), "GPU preview: the GPU did not answer");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    std::vector<uint64_t> ticks;
    double frequency = 0.0;
    // Reading the timings of the unanswered interval must also come back, with false and without
    // throwing.
    EXPECT_FALSE(engine->readTimings(true, ticks, frequency));
    layerHooks().leaveQueriesUnanswered(false);
}

} // namespace
} // namespace velloran::gpu::test
