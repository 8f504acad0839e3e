/*
 * Exercises buffers of a Direct3D 11 layer through its device and context: creation, descriptions,
 * updates, copies and CPU mapping, judged by the exact bytes read back. The fixture supplies the
 * device, the context and the creation and reading helpers, while layerHooks() holds the log of
 * calls and violations and the live object count that the tests read beside the returned results.
 * Refusal tests check the log together with the result, so a call that fails silently or reports a
 * failure after writing would both show. Where a table of refusals needs a clean log for each
 * case, it is cleared before the call.
 */
#include "layerTestFixture.h"

#include <numeric>

namespace velloran::gpu::test {

namespace {

using namespace d3d11;

using LayerBufferTest = LayerTest;

// Values follow position, so a shifted or shortened copy is visible, and they start at 1 so that
// copied bytes differ from zero fill. The counter is a uint8_t and wraps to 0 after 255, so a
// longer run would lose that property.
std::vector<uint8_t> countingBytes(std::size_t count) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
}

TEST_F(LayerBufferTest, NewBuffersReadAsZerosOrTheirInitialData) {
    const std::vector<uint8_t> initial = countingBytes(36);
    Ref<ID3D11Buffer> zeros = rawBuffer(36);
    Ref<ID3D11Buffer> filled = rawBuffer(36, initial.data());
    // Direct3D leaves a buffer without initial data undefined, but here it must read as zeros. The
    // update and copy tests below rely on this when they expect 0 in untouched bytes.
    EXPECT_EQ(readBytes(zeros.get()), std::vector<uint8_t>(36, 0));
    EXPECT_EQ(readBytes(filled.get()), initial);
}

TEST_F(LayerBufferTest, KeepsItsDescriptionAndType) {
    D3D11_BUFFER_DESC constants;
    constants.ByteWidth = 256;
    constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    D3D11_BUFFER_DESC withStride = rawBufferDesc(64);
    // Gives the stride comparison below a nonzero value to preserve.
    withStride.StructureByteStride = 4;
    for (const D3D11_BUFFER_DESC& desc :
         {rawBufferDesc(12), withStride, constants, stagingDesc(20)}) {
        Ref<ID3D11Buffer> buffer = makeBuffer(desc);
        ASSERT_TRUE(buffer);
        D3D11_BUFFER_DESC kept;
        buffer->GetDesc(&kept);
        EXPECT_EQ(kept.ByteWidth, desc.ByteWidth);
        EXPECT_EQ(kept.Usage, desc.Usage);
        EXPECT_EQ(kept.BindFlags, desc.BindFlags);
        EXPECT_EQ(kept.CPUAccessFlags, desc.CPUAccessFlags);
        EXPECT_EQ(kept.MiscFlags, desc.MiscFlags);
        EXPECT_EQ(kept.StructureByteStride, desc.StructureByteStride);
        // Starts as UNKNOWN so that a GetType which writes nothing fails the check.
        D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
        buffer->GetType(&dimension);
        EXPECT_EQ(dimension, D3D11_RESOURCE_DIMENSION_BUFFER);
    }
}

struct BadBuffer {
    const char* name;
    D3D11_BUFFER_DESC desc;
    // Expected both as the logged call's operation and within the violation text, so staging and
    // constant buffers must be reported under their own names.
    const char* operation;
};

// Takes the description by value, so the shared base stays as it was for the next case. The change
// is a plain function pointer, which means the lambdas passed here cannot capture anything.
D3D11_BUFFER_DESC changed(D3D11_BUFFER_DESC desc, void (*change)(D3D11_BUFFER_DESC&)) {
    change(desc);
    return desc;
}

TEST_F(LayerBufferTest, RefusesBrokenDescriptionsWithAViolation) {
    D3D11_BUFFER_DESC constants;
    constants.ByteWidth = 16;
    constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    // The entries break size, usage, binding or CPU access rules. A constant buffer's size must be
    // a multiple of 16, so 20 is refused, and 6 bytes do not make whole 4-byte words for a raw
    // buffer.
    const BadBuffer cases[] = {
        {"empty", rawBufferDesc(0), "CreateBuffer"},
        {"empty staging", stagingDesc(0), "CreateBuffer (staging)"},
        {"bound staging",
         changed(stagingDesc(16), [](auto& d) { d.BindFlags = D3D11_BIND_SHADER_RESOURCE; }),
         "CreateBuffer (staging)"},
        {"staging without CPU access",
         changed(stagingDesc(16), [](auto& d) { d.CPUAccessFlags = 0; }), "CreateBuffer (staging)"},
        {"dynamic", changed(rawBufferDesc(16), [](auto& d) { d.Usage = D3D11_USAGE_DYNAMIC; }),
         "CreateBuffer"},
        {"default with CPU access",
         changed(rawBufferDesc(16), [](auto& d) { d.CPUAccessFlags = D3D11_CPU_ACCESS_READ; }),
         "CreateBuffer"},
        {"constants of 20 bytes", changed(constants, [](auto& d) { d.ByteWidth = 20; }),
         "CreateBuffer (constants)"},
        {"constants also shader resource",
         changed(constants, [](auto& d) { d.BindFlags |= D3D11_BIND_SHADER_RESOURCE; }),
         "CreateBuffer (constants)"},
        {"raw of 6 bytes", rawBufferDesc(6), "CreateBuffer"},
    };
    for (const BadBuffer& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the exact counts of one call and one violation would include earlier cases.
        layerHooks().clear();
        const uint64_t live = layerHooks().liveObjects();
        ID3D11Buffer* buffer = nullptr;
        EXPECT_EQ(device->CreateBuffer(&c.desc, nullptr, &buffer), E_INVALIDARG);
        EXPECT_EQ(buffer, nullptr);
        // An object made before the refusal and not released again would raise this count.
        EXPECT_EQ(layerHooks().liveObjects(), live);
        // A refused creation is still logged, with 0 as the created serial. The assertion also
        // guards the index below.
        ASSERT_EQ(layerHooks().calls().size(), 1u);
        EXPECT_EQ(layerHooks().calls()[0].operation, c.operation);
        EXPECT_EQ(layerHooks().calls()[0].created, 0u);
        ASSERT_EQ(layerHooks().violations().size(), 1u);
        EXPECT_TRUE(violated(c.operation)) << layerHooks().violations()[0];
    }
}

struct Update {
    const char* name;
    // Passes a null box instead of the box field, which is then ignored.
    bool whole;
    // Order is left, top, front, right, bottom, back, with the last three exclusive. For a buffer,
    // left and right are byte offsets and the other ranges are 0 to 1, so {2, 0, 0, 5, 1, 1}
    // covers bytes 2, 3 and 4.
    D3D11_BOX box;
    std::vector<uint8_t> expected; // the 8-byte buffer afterwards, first filled with zeros
};

TEST_F(LayerBufferTest, UpdateSubresourceWritesTheBoxOrTheWholeBuffer) {
    const std::vector<uint8_t> data = countingBytes(8);
    const Update cases[] = {
        {"null box", true, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"bytes 2 to 5", false, {2, 0, 0, 5, 1, 1}, {0, 0, 1, 2, 3, 0, 0, 0}},
        {"the last byte", false, {7, 0, 0, 8, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Update& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Buffer> buffer = rawBuffer(8);
        // The source is read from its own start whatever the box's left edge is: the box from 2 to
        // 5 receives 1, 2, 3 and not 3, 4, 5. The pitches can be 0 because a buffer has a single
        // row.
        context->UpdateSubresource(buffer.get(), 0, c.whole ? nullptr : &c.box, data.data(), 0, 0);
        EXPECT_EQ(readBytes(buffer.get()), c.expected);
        EXPECT_TRUE(layerHooks().violations().empty());
    }
}

TEST_F(LayerBufferTest, UpdateSubresourceOutsideTheBufferWritesNothing) {
    const std::vector<uint8_t> data = countingBytes(16);
    const std::pair<const char*, D3D11_BOX> cases[] = {
        {"past the end", {4, 0, 0, 9, 1, 1}}, {"empty", {3, 0, 0, 3, 1, 1}},
        {"reversed", {5, 0, 0, 2, 1, 1}},     {"second row", {0, 1, 0, 4, 2, 1}},
        {"second slice", {0, 0, 1, 4, 1, 2}},
    };
    // One buffer serves all cases, since none may write to it. A stray write would also fail the
    // cases after it.
    Ref<ID3D11Buffer> buffer = rawBuffer(8);
    for (const auto& [name, box] : cases) {
        SCOPED_TRACE(name);
        layerHooks().clear();
        context->UpdateSubresource(buffer.get(), 0, &box, data.data(), 0, 0);
        EXPECT_EQ(readBytes(buffer.get()), std::vector<uint8_t>(8, 0));
        EXPECT_TRUE(violated("UpdateSubresource"));
    }
}

TEST_F(LayerBufferTest, CopySubresourceRegionCopiesOneRowOfBytes) {
    const std::vector<uint8_t> source = countingBytes(8);
    Ref<ID3D11Buffer> from = rawBuffer(8, source.data());
    Ref<ID3D11Buffer> to = rawBuffer(8);
    const D3D11_BOX box{1, 0, 0, 4, 1, 1};
    // Source bytes 1 to 3 hold 2, 3, 4 and land at destination offset 4, leaving byte 7 at zero.
    context->CopySubresourceRegion(to.get(), 0, 4, 0, 0, from.get(), 0, &box);
    EXPECT_EQ(readBytes(to.get()), (std::vector<uint8_t>{0, 0, 0, 0, 2, 3, 4, 0}));
    // A null box copies the whole source, replacing what the first copy left.
    context->CopySubresourceRegion(to.get(), 0, 0, 0, 0, from.get(), 0, nullptr);
    EXPECT_EQ(readBytes(to.get()), source);
    EXPECT_TRUE(layerHooks().violations().empty());
}

struct BadCopy {
    const char* name;
    // Destination byte offset and row. A buffer has only row 0, so any other y must be refused.
    UINT x, y;
    D3D11_BOX box;
    bool sameBuffer;
};

TEST_F(LayerBufferTest, CopySubresourceRegionOutsideEitherBufferCopiesNothing) {
    // Both ends are checked on their own: offset 6 plus 4 bytes reaches 10 in an 8-byte
    // destination although the source box is valid. In the overlap case bytes 0 to 3 would go to 2
    // to 5, sharing bytes 2 and 3.
    const BadCopy cases[] = {
        {"source box past the end", 0, 0, {4, 0, 0, 9, 1, 1}, false},
        {"empty source box", 0, 0, {4, 0, 0, 4, 1, 1}, false},
        {"source second row", 0, 0, {0, 1, 0, 4, 2, 1}, false},
        {"destination past the end", 6, 0, {0, 0, 0, 4, 1, 1}, false},
        {"destination row 1", 0, 1, {0, 0, 0, 4, 1, 1}, false},
        {"overlap within one buffer", 2, 0, {0, 0, 0, 4, 1, 1}, true},
    };
    const std::vector<uint8_t> source = countingBytes(8);
    for (const BadCopy& c : cases) {
        SCOPED_TRACE(c.name);
        layerHooks().clear();
        Ref<ID3D11Buffer> from = rawBuffer(8, source.data());
        // Copying the reference makes both names the same buffer, which must then still hold the
        // source bytes instead of zeros.
        Ref<ID3D11Buffer> to = c.sameBuffer ? from : rawBuffer(8);
        context->CopySubresourceRegion(to.get(), 0, c.x, c.y, 0, from.get(), 0, &c.box);
        EXPECT_EQ(readBytes(to.get()), c.sameBuffer ? source : std::vector<uint8_t>(8, 0));
        EXPECT_TRUE(violated("CopySubresourceRegion"));
    }
}

TEST_F(LayerBufferTest, MapReadsAStagingBufferUntilUnmap) {
    const std::vector<uint8_t> data = countingBytes(12);
    Ref<ID3D11Buffer> staging = makeBuffer(stagingDesc(12), data.data());
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_EQ(context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    ASSERT_NE(mapped.pData, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12), data);
    EXPECT_EQ(mapped.RowPitch, 12u);

    D3D11_MAPPED_SUBRESOURCE again;
    // A second map while the first is open is refused and gives a null pointer. The single
    // violation counted below is this one, so the Unmap that follows must add none.
    EXPECT_EQ(context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &again), E_INVALIDARG);
    EXPECT_EQ(again.pData, nullptr);
    context->Unmap(staging.get(), 0);
    EXPECT_EQ(layerHooks().violations().size(), 1u);
    EXPECT_TRUE(violated("mapped already"));

    // A new map reads the buffer again, so writes since the last one show.
    Ref<ID3D11Buffer> zeros = rawBuffer(12);
    // Comes after Unmap, so the staging buffer is no longer mapped when it is written.
    context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, zeros.get(), 0, nullptr);
    ASSERT_EQ(context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    bytes = static_cast<const uint8_t*>(mapped.pData);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12), std::vector<uint8_t>(12, 0));
    context->Unmap(staging.get(), 0);
}

TEST_F(LayerBufferTest, MapRefusesAnythingButAStagingBufferForReading) {
    D3D11_BUFFER_DESC writeOnly = stagingDesc(16);
    writeOnly.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    // A default buffer, a constant buffer and a staging buffer that the CPU may only write: none
    // of them can be mapped for reading.
    Ref<ID3D11Buffer> buffers[] = {rawBuffer(16), constantBuffer(7), makeBuffer(writeOnly)};
    for (const Ref<ID3D11Buffer>& buffer : buffers) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        EXPECT_EQ(context->Map(buffer.get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
        EXPECT_EQ(mapped.pData, nullptr);
    }
    Ref<ID3D11Buffer> staging = makeBuffer(stagingDesc(16));
    D3D11_MAPPED_SUBRESOURCE mapped;
    // A buffer has only subresource 0, so index 1 is refused even though this staging buffer is
    // readable.
    EXPECT_EQ(context->Map(staging.get(), 1, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
    // Three refusals from the loop and one for the subresource index. The Unmap below is refused
    // too, as no map succeeded, but it comes after the count.
    EXPECT_EQ(layerHooks().violations().size(), 4u);
    context->Unmap(staging.get(), 0);
    EXPECT_TRUE(violated("Unmap: the resource is not mapped"));
}

} // namespace

} // namespace velloran::gpu::test
