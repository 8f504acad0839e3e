// Uploads checked by reading the GPU buffers back and by the renderer's upload log.
#include "app/render/OffscreenTarget.h"
#include "app/render/OrbitCamera.h"
#include "app/render/tests/atThreadCounts.h"
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/StagedStrandUpload.h"
#include "app/viewport/StrandDraw.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "viewportFixtures.h"

#include <QTest>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <cstring>

namespace velloran::app {
namespace {

// Each test runs the same path: linesGeometry or a hand-made DisplayGeometry goes into a
// DrawItem's pending fields, uploadGeometry consumes them, and the resulting buffers are compared
// with what the strand set or its StrandLines writers give on the CPU. A DrawItem carries state
// from one upload to the next, so most tests upload once to set a baseline and then check what the
// second upload writes, skips or keeps. The later tests let a worker fill the buffers, so an
// upload there needs a first call to start the fill, a wait, and another call or frame to put the
// result on show.
class GroomRendererUploadsGl : public BackEndTest {
protected:
    // One upload of the geometry into the item, run on the GPU.
    void upload(DrawItem& item, std::shared_ptr<const DisplayGeometry> geometry,
                std::shared_ptr<const StrandChanges> changes = nullptr) {
        // The kind is read from the geometry before the next line moves the pointer away; swapping
        // the two would dereference an empty pointer.
        item.kind = GroomRenderer::drawKindFor(*geometry, false);
        item.pendingGeometry = std::move(geometry);
        // Null means the caller names no changes, and the upload is then a whole one even if the
        // strands are the same.
        item.pendingChanges = std::move(changes);
        // Clearing here makes writes() speak of the latest upload only. Tests that call
        // uploadGeometry themselves skip this step and so do not read the log afterwards.
        log.clear();
        QRhiResourceUpdateBatch* batch = rhi()->nextResourceUpdateBatch();
        renderer.uploadGeometry(rhi(), batch, item);
        submit(rhi(), batch);
    }
    // The log's writes into that slot, as (offset, bytes).
    std::vector<std::pair<uint64_t, uint64_t>> writes(BufferSlot slot) const {
        // Entries keep the order in which they were logged, so the run tests can compare the whole
        // list, order included.
        std::vector<std::pair<uint64_t, uint64_t>> found;
        for (const BufferUpload& u : log)
            if (u.slot == slot)
                found.emplace_back(u.offset, u.bytes);
        return found;
    }
    // GoogleTest builds a new fixture for each test, so the renderer, its settings and the log
    // start afresh and the log has to be attached every time.
    void SetUp() override {
        BackEndTest::SetUp();
        renderer.setUploadLog(&log);
    }

    GroomRenderer renderer;
    std::vector<BufferUpload> log;
};

// Twelve strands of four points, so 48 points. A strand's positions are 12 floats, or 48 bytes,
// which the float offsets in later tests rely on.
const StrandGrid twelveStrands{{0, 0, 0}, 12, 1, 0.1f, 4, 1.0f, 0.01f, 1, 0};

TEST_P(GroomRendererUploadsGl, APartialUploadIsTakenOnlyWhenFewStrandsOfTheSameLayoutChanged) {
    // The limit lies between three and four changed strands of twelve. Three are still taken as a
    // partial upload although the run that holds them covers nine strands.
    const struct {
        const char* what;
        std::vector<uint32_t> moved;
        std::shared_ptr<const StrandChanges> changes; // null: the moved ones
        bool extraStrand;
        bool partialOff;
        bool buffersWritten; // something else wrote the buffers since
        bool partial;
        // Counts the strands inside the written runs, not those listed. {0, 4, 8} becomes one run
        // from 0 to 8, so 9 are written; {5, 2, 5, 2} becomes the run 2 to 5, so 4. A whole upload
        // counts the full set.
        uint64_t strandsWritten;
    } cases[] = {
        {"one of twelve", {5}, nullptr, false, false, false, true, 1},
        {"three of twelve", {0, 4, 8}, nullptr, false, false, false, true, 9},
        {"four of twelve", {0, 3, 6, 9}, nullptr, false, false, false, false, 12},
        {"listed twice and unsorted",
         {5, 2},
         changedStrands({5, 2, 5, 2}),
         false,
         false,
         false,
         true,
         4},
        {"nothing", {}, changedStrands({}), false, false, false, true, 0},
        {"a strand past the set", {1}, changedStrands({1, 40}), false, false, false, false, 12},
        {"every strand",
         {1},
         std::make_shared<const StrandChanges>(),
         false,
         false,
         false,
         false,
         12},
        {"a new point count", {1}, nullptr, true, false, false, false, 13},
        {"partial uploads off", {1}, nullptr, false, true, false, false, 12},
        {"buffers written since", {1}, nullptr, false, false, true, false, 12},
    };
    const auto scalp = gridScalp(2, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer.setPartialUploads(!c.partialOff);
        // A new item and a new first set per case, so no case inherits buffers or flags from the
        // one before it.
        const auto first = standingStrands(twelveStrands);
        DrawItem item;
        upload(item, linesGeometry(first, scalp, true, nullptr));
        ASSERT_FALSE(renderer.lastUploadPartial());
        ASSERT_TRUE(item.linesUploaded);
        // linesUploaded says that the buffers hold item.lines. Clearing it stands for another
        // writer having touched them, after which a partial upload would leave that writer's bytes
        // in the unlisted strands.
        item.linesUploaded = !c.buffersWritten;

        std::shared_ptr<StrandSet> next = movedStrands(*first, c.moved, {0, 0.5f, 0.25f});
        // The new strand has two points where the others have four: 12 strands and 48 points
        // become 13 and 50. The change list names strand 1 only, so the layout itself has to rule
        // out the partial path.
        if (c.extraStrand)
            next->addStrand(99, {{5, 0, 0}, {5, 1, 0}}, {0.01f, 0.01f}, {-1, 0, 0});
        // Taken after the baseline upload, so the check below sees only the second one. It counts
        // one upload even when the list is empty and no strand is written.
        const uint64_t uploads = renderer.strandUploads();
        upload(item, linesGeometry(next, scalp, true, nullptr),
               c.changes ? c.changes : changedStrands(c.moved));
        EXPECT_EQ(renderer.lastUploadPartial(), c.partial);
        EXPECT_EQ(renderer.lastUploadStrands(), c.strandsWritten);
        EXPECT_EQ(renderer.strandUploads(), uploads + 1);
        EXPECT_TRUE(item.uploadedThisFrame);
        EXPECT_EQ(item.pendingGeometry, nullptr);
        EXPECT_EQ(item.pendingChanges, nullptr);
        ASSERT_NE(item.lines, nullptr);
        // The item must point to the new lines after a partial upload too, since the next change
        // list is relative to them.
        EXPECT_EQ(item.lines->strands, next);
        EXPECT_EQ(readFloats(rhi(), item.positions.get()), pointFloats(*next));
        // Frames follow the points, whichever way they were written.
        std::vector<float> normals(3 * next->pointCount());
        // Null for the tangents asks for normals alone. The expected values come from the item's
        // current lines, so they belong to the moved points.
        item.lines->writeFrames(normals.data(), nullptr);
        EXPECT_EQ(readFloats(rhi(), item.normals.get()), normals);
    }
}

TEST_P(GroomRendererUploadsGl, ChangedStrandsCloserThanSixtyFourApartShareOneRun) {
    // Two points a strand at 12 bytes a point make 24 bytes a strand, so strand s starts at byte
    // 24 * s in the positions.
    const StrandGrid grid{{0, 0, 0}, 200, 1, 0.01f, 2, 1.0f, 0.01f, 1, 0};
    const struct {
        std::vector<uint32_t> changed;
        // For {10, 50, 120}, strands 10 and 50 are 40 apart and share a run of 41 strands: offset
        // 240, 984 bytes. Strand 120 is 70 past 50 and gets its own write at offset 2880.
        std::vector<std::pair<uint64_t, uint64_t>> positionWrites; // two points a strand
        // Strands between two changed ones are rewritten with the run and counted: {0, 64} gives
        // 65, while {0, 65} is split and gives 2.
        uint64_t strands;
    } cases[] = {
        {{0, 64}, {{0, 24 * 65}}, 65},
        {{0, 65}, {{0, 24}, {24 * 65, 24}}, 2},
        {{10, 50, 120}, {{240, 24 * 41}, {24 * 120, 24}}, 42},
    };
    for (const auto& c : cases) {
        const auto first = standingStrands(grid);
        DrawItem item;
        upload(item, linesGeometry(first, nullptr, false, nullptr));
        const auto next = movedStrands(*first, c.changed, {0, 0, 1});
        upload(item, linesGeometry(next, nullptr, false, nullptr), changedStrands(c.changed));
        EXPECT_TRUE(renderer.lastUploadPartial());
        EXPECT_EQ(renderer.lastUploadStrands(), c.strands);
        // The exact list is compared, so an extra write, a split run or a wider range fails even
        // if the buffer ends up with the right contents.
        EXPECT_EQ(writes(BufferSlot::Positions), c.positionWrites);
        // uv pairs beside them, 8 bytes a point.
        std::vector<std::pair<uint64_t, uint64_t>> uvWrites;
        // Dividing by 12 turns bytes into points, and a uv pair takes 8 bytes. The second write of
        // {0, 65} at 1560 is point 130, so its uv starts at 1040 and spans 16 bytes.
        for (const auto& [offset, bytes] : c.positionWrites)
            uvWrites.emplace_back(offset / 12 * 8, bytes / 12 * 8);
        EXPECT_EQ(writes(BufferSlot::TexCoords), uvWrites);
        // Indices depend on the layout, which moving points does not change, so a partial upload
        // leaves them alone.
        EXPECT_TRUE(writes(BufferSlot::Indices).empty());
        EXPECT_EQ(readFloats(rhi(), item.positions.get()), pointFloats(*next));
    }
}

TEST_P(GroomRendererUploadsGl, StrandsOutsideThePartialUploadKeepTheirBytes) {
    const auto first = standingStrands(twelveStrands);
    DrawItem item;
    upload(item, linesGeometry(first, nullptr, false, nullptr));
    // Strand 7 differs too, but the list does not name it: its old points stay on the GPU.
    const auto next = movedStrands(*first, {3, 7}, {0, 2, 0});
    upload(item, linesGeometry(next, nullptr, false, nullptr), changedStrands({3}));
    ASSERT_TRUE(renderer.lastUploadPartial());
    std::vector<float> expected = pointFloats(*first);
    const std::vector<float> moved = pointFloats(*next);
    // Only strand 3 is taken from the new points: floats 36 to 47. Strand 7 keeps its first
    // position, which shows that the upload trusts the list and does not compare the points
    // itself.
    std::copy(moved.begin() + 12 * 3, moved.begin() + 12 * 4, expected.begin() + 12 * 3);
    EXPECT_EQ(readFloats(rhi(), item.positions.get()), expected);
}

TEST_P(GroomRendererUploadsGl, UnchangedKeysWriteNoIndicesOrUv) {
    const auto first = standingStrands(twelveStrands);
    StrandGrid wider = twelveStrands;
    wider.width = 0.02f;
    StrandGrid taller = twelveStrands;
    // Five points a strand instead of four changes the point count, so the indices and the uv both
    // have to be written again.
    taller.points = 5;
    const struct {
        const char* what;
        std::shared_ptr<const StrandSet> next;
        bool indices;
        // New widths alone cause a uv write, while the indices stay as they are.
        bool uv;
    } cases[] = {
        {"the same strands", first, false, false},
        {"other widths", standingStrands(wider), false, true},
        {"another layout", standingStrands(taller), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawItem item;
        upload(item, linesGeometry(first, nullptr, true, nullptr));
        EXPECT_FALSE(writes(BufferSlot::Indices).empty());
        // No change list is passed, so this is a whole upload. Positions and normals are written
        // again in one piece even for the very same set; only indices and uv may be skipped.
        upload(item, linesGeometry(c.next, nullptr, true, nullptr));
        EXPECT_FALSE(renderer.lastUploadPartial());
        EXPECT_EQ(writes(BufferSlot::Positions).size(), 1u);
        EXPECT_EQ(writes(BufferSlot::Normals).size(), 1u);
        EXPECT_EQ(!writes(BufferSlot::Indices).empty(), c.indices);
        EXPECT_EQ(!writes(BufferSlot::TexCoords).empty(), c.uv);
        std::vector<float> uv(2 * c.next->pointCount());
        // Read back in full, because a skipped write is right only if the buffer still holds what
        // the new lines would write.
        item.lines->writeUv(uv.data(), 2);
        EXPECT_EQ(readFloats(rhi(), item.texCoords.get()), uv);
        EXPECT_EQ(item.indexCount, item.lines->indexCount);
    }
}

TEST_P(GroomRendererUploadsGl, AfterReleaseGpuEveryStrandUploadIsWhole) {
    const auto first = standingStrands(twelveStrands);
    DrawItem item;
    upload(item, linesGeometry(first, nullptr, true, nullptr));
    // Releasing must also forget what the buffers held. If the item still counted its lines as
    // uploaded, the list {2} would fill one strand of a new buffer, and unchanged keys would leave
    // the indices unwritten.
    item.releaseGpu();
    const auto next = movedStrands(*first, {2}, {1, 0, 0});
    upload(item, linesGeometry(next, nullptr, true, nullptr), changedStrands({2}));
    EXPECT_FALSE(renderer.lastUploadPartial());
    EXPECT_FALSE(writes(BufferSlot::Indices).empty());
    EXPECT_EQ(readFloats(rhi(), item.positions.get()), pointFloats(*next));
}

TEST_P(GroomRendererUploadsGl, ColoursAloneAreTakenOnlyWhenTheyMatchTheVertices) {
    const auto strands = standingStrands(twelveStrands);
    auto red = std::make_shared<StrandColors>();
    red->strands = strands;
    red->colors.assign(12, Vec3f{1, 0, 0});
    red->key = 1;
    DrawItem item;
    upload(item, linesGeometry(strands, nullptr, false, red));
    ASSERT_EQ(item.kind, DrawKind::ColoredStrands);
    const std::vector<float> redFloats = readFloats(rhi(), item.colors.get());
    // Twelve strand colours are spread over the vertices as four floats each: 12 strands * 4
    // points * 4 floats = 192.
    ASSERT_EQ(redFloats.size(), 4u * 48u);

    const auto colorsOf = [](std::shared_ptr<const StrandSet> set, Vec3f rgb) {
        auto colors = std::make_shared<StrandColors>();
        // strandCount() is read before set is moved from on the next line, so these two statements
        // cannot change places.
        colors->colors.assign(set->strandCount(), rgb);
        colors->strands = std::move(set);
        return colors;
    };
    StrandGrid fewer = twelveStrands;
    // Eleven strands against the twelve in the buffers: the colours do not fit the vertices, so
    // they are dropped and the red ones stay.
    fewer.columns = 11;
    item.pendingColors = colorsOf(standingStrands(fewer), {0, 0, 1});
    // uploadGeometry is called without the helper, which would set pendingGeometry. Here only
    // pendingColors is set, so the path for colours alone is taken.
    QRhiResourceUpdateBatch* batch = rhi()->nextResourceUpdateBatch();
    renderer.uploadGeometry(rhi(), batch, item);
    submit(rhi(), batch);
    // Colours that do not match are cleared as well, so they are not tried again on each later
    // upload.
    EXPECT_EQ(item.pendingColors, nullptr);
    EXPECT_EQ(readFloats(rhi(), item.colors.get()), redFloats);

    const auto blue = colorsOf(strands, {0, 0, 1});
    // Same set as the uploaded lines, so the colours are written while the positions stay in
    // place.
    item.pendingColors = blue;
    batch = rhi()->nextResourceUpdateBatch();
    renderer.uploadGeometry(rhi(), batch, item);
    submit(rhi(), batch);
    EXPECT_EQ(readFloats(rhi(), item.colors.get()), blue->pointColors());
    EXPECT_EQ(readFloats(rhi(), item.positions.get()), pointFloats(*strands));
}

TEST_P(GroomRendererUploadsGl, PlainGeometryFillsItsArraysAndEmptyOnesLeaveNoBuffer) {
    auto lit = std::make_shared<DisplayGeometry>();
    lit->positions = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    lit->indices = {0, 1, 1, 2};
    lit->normals = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    lit->tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    lit->texCoords = {0.25f, 0.5f, 0.75f};
    // One texture coordinate a point. The buffer still holds pairs, with -1 in the second place
    // where the geometry gives no value.
    lit->texCoordSize = 1;
    DrawItem item;
    upload(item, lit);
    ASSERT_EQ(item.kind, DrawKind::LitLines);
    EXPECT_EQ(readFloats(rhi(), item.texCoords.get()),
              (std::vector<float>{0.25f, -1, 0.5f, -1, 0.75f, -1}));
    EXPECT_EQ(readFloats(rhi(), item.normals.get()), lit->normals);
    EXPECT_EQ(item.indexCount, 4u);
    // Plain arrays carry no strand lines, so there is nothing a later partial upload could build
    // on.
    EXPECT_FALSE(item.linesUploaded);
    EXPECT_EQ(item.positions->type(), QRhiBuffer::Immutable);

    auto bare = std::make_shared<DisplayGeometry>();
    bare->positions = lit->positions;
    bare->indices = {0, 1};
    // The same item is used again on purpose: buffers left from the lit geometry must be let go,
    // or the item would keep normals that do not belong to its new points.
    upload(item, bare);
    EXPECT_EQ(item.kind, DrawKind::Lines);
    EXPECT_EQ(item.normals, nullptr);
    EXPECT_EQ(item.tangents, nullptr);
    EXPECT_EQ(item.texCoords, nullptr);
    EXPECT_EQ(item.indexCount, 2u);
    EXPECT_EQ(readFloats(rhi(), item.positions.get()), bare->positions);
}

TEST_P(GroomRendererUploadsGl, StrandBuffersAreStaticAndWritableByAnAttachedPreview) {
    const auto strands = standingStrands(twelveStrands);
    DrawItem item;
    upload(item, linesGeometry(strands, nullptr, true, nullptr));
    EXPECT_EQ(item.positions->type(), QRhiBuffer::Static);
    // Storage use is asked for only while a preview is attached; this item was uploaded before
    // that.
    EXPECT_FALSE(item.positions->usage().testFlag(QRhiBuffer::StorageBuffer));

    FakePreview preview;
    renderer.setGpuPreview(&preview);
    DrawItem written;
    upload(written, linesGeometry(strands, nullptr, true, nullptr));
    // Without compute support no buffer may carry the storage flag, even with a preview attached,
    // so the expected value follows the back end.
    const bool compute = rhi()->isFeatureSupported(QRhi::Compute);
    for (const QRhiBuffer* buffer : {written.positions.get(), written.normals.get(),
                                     written.tangents.get(), written.texCoords.get()})
        EXPECT_EQ(buffer->usage().testFlag(QRhiBuffer::StorageBuffer), compute);
    // A preview writes points, frames and uv but not the layout, so the index buffer stays without
    // storage use.
    EXPECT_FALSE(written.indices->usage().testFlag(QRhiBuffer::StorageBuffer));
    // The preview is a local of this test and the renderer outlives it, so the pointer has to be
    // taken back before the test returns.
    renderer.setGpuPreview(nullptr);
}

// The bytes of every stream as the writers give them into arrays of their own, on one thread:
// what the batch upload sent before buffers were written where the driver keeps them.
struct StreamBytes {
    std::vector<uint32_t> positions, normals, tangents, uv, colors, indices;
};

// Comparing bits rather than floats tells 0 from -0 and lets equal NaN patterns match. T must be
// four bytes wide, since one 32-bit word is set aside for each value.
template <typename T>
std::vector<uint32_t> bitsOf(const std::vector<T>& values) {
    std::vector<uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(T));
    return bits;
}

// With withColors set, lines.colors must not be null. Streams that the draw kind does not use stay
// empty, which expectStreams matches with a missing buffer.
StreamBytes writtenStreams(const StrandLines& lines, bool withColors) {
    const uint64_t n = lines.strands->pointCount();
    std::vector<float> positions(3 * n), normals(3 * n), tangents(3 * n), uv(2 * n), colors(4 * n);
    std::vector<uint32_t> indices(lines.indexCount);
    lines.writePositions(positions.data());
    lines.writeFrames(normals.data(), tangents.data());
    lines.writeUv(uv.data(), 2);
    lines.writeIndices(indices.data());
    StreamBytes bytes{bitsOf(positions), {}, {}, bitsOf(uv), {}, indices};
    // The frames are computed either way but count only for lit lines; for the others the item is
    // expected to have no normals or tangents.
    if (lines.lit) {
        bytes.normals = bitsOf(normals);
        bytes.tangents = bitsOf(tangents);
    }
    if (withColors) {
        lines.colors->writeColors(colors.data());
        bytes.colors = bitsOf(colors);
    }
    return bytes;
}

std::vector<uint32_t> readBits(QRhi* rhi, QRhiBuffer* buffer) {
    // A null buffer reads as no words, so an expected empty stream also checks that no buffer was
    // made for it.
    if (!buffer)
        return {};
    const QByteArray bytes = readBuffer(rhi, buffer);
    std::vector<uint32_t> bits(size_t(bytes.size()) / sizeof(uint32_t));
    std::memcpy(bits.data(), bytes.constData(), bits.size() * sizeof(uint32_t));
    return bits;
}

void expectStreams(QRhi* rhi, const DrawItem& item, const StreamBytes& expected) {
    EXPECT_EQ(readBits(rhi, item.positions.get()), expected.positions);
    EXPECT_EQ(readBits(rhi, item.normals.get()), expected.normals);
    EXPECT_EQ(readBits(rhi, item.tangents.get()), expected.tangents);
    EXPECT_EQ(readBits(rhi, item.texCoords.get()), expected.uv);
    EXPECT_EQ(readBits(rhi, item.colors.get()), expected.colors);
    EXPECT_EQ(readBits(rhi, item.indices.get()), expected.indices);
}

TEST_P(GroomRendererUploadsGl, EveryStreamHoldsItsWritersBytesAtAnyThreadCount) {
    // 3,000 strands of 24 points: the writers split into several parallel chunks.
    const StrandGrid grid{{0, 0, 0}, 60, 50, 0.01f, 24, 1.0f, 0.01f, 4, 0};
    // A strand near the start, one in the middle and the very last. They lie far more than 64
    // apart, so the partial upload has to write separate runs.
    const std::vector<uint32_t> brushed = {7, 1500, 2999};
    const auto scalp = gridScalp(2, 1.0f);
    const auto first = standingStrands(grid);
    const auto moved = movedStrands(*first, brushed, {0, 0.5f, 0.25f});
    const auto tinted = [](std::shared_ptr<const StrandSet> set) {
        // Neighbouring strands differ and the pattern repeats only after 35 strands, so a chunk
        // written at the wrong place shows up. Strand 8, for example, gets 1/7, 3/5 and 0.5.
        auto colors = std::make_shared<StrandColors>();
        for (uint64_t s = 0; s < set->strandCount(); ++s)
            colors->colors.push_back({float(s % 7) / 7.0f, float(s % 5) / 5.0f, 0.5f});
        colors->strands = std::move(set);
        colors->key = 3;
        return colors;
    };
    for (const bool lit : {true, false}) {
        SCOPED_TRACE(lit ? "lit lines" : "coloured strands");
        const auto geometryOf = [&](std::shared_ptr<const StrandSet> set) {
            return linesGeometry(set, scalp, lit, lit ? nullptr : tinted(set));
        };
        const auto firstGeometry = geometryOf(first);
        const auto movedGeometry = geometryOf(moved);
        // The expected bytes are made on one thread, before atThreadCounts changes the count, so a
        // fault of the parallel split cannot appear on both sides.
        setThreadCount(1);
        const StreamBytes firstBytes = writtenStreams(*firstGeometry->lines, !lit);
        const StreamBytes movedBytes = writtenStreams(*movedGeometry->lines, !lit);
        atThreadCounts([&] {
            // A new item for each run, so the first upload has to make its buffers and the later
            // ones write into them.
            DrawItem item;
            upload(item, firstGeometry);
            expectStreams(rhi(), item, firstBytes);
            // Into the buffers made already, every stream again.
            item.linesUploaded = false;
            upload(item, movedGeometry);
            ASSERT_FALSE(renderer.lastUploadPartial());
            expectStreams(rhi(), item, movedBytes);
            // The brushed strands back: the same buffers as a whole upload of the first set.
            upload(item, firstGeometry, changedStrands(brushed));
            // The two sets differ in the brushed strands alone, so writing those three back must
            // restore all the first set's bytes.
            ASSERT_TRUE(renderer.lastUploadPartial());
            expectStreams(rhi(), item, firstBytes);
        });
    }
}

// The item's staged fill, waited for; false when it did not end within a minute.
bool stagedFillEnds(const DrawItem& item) {
    // qWaitFor keeps handling events while it waits. An item without a staged upload counts as
    // ended, and so does a fill that stopped without success, so callers that need the result
    // check for Done themselves.
    return QTest::qWaitFor(
        [&] {
            return !item.staged || item.staged->fill->state() != StagedBufferFill::State::Running;
        },
        60000);
}

TEST_P(GroomRendererUploadsGl, AStagedUploadKeepsTheOldBuffersOnShowUntilItsFillIsDone) {
    if (rhi()->backend() != QRhi::OpenGLES2)
        GTEST_SKIP() << "only OpenGL fills buffers on a worker";
    const StrandGrid grid{{0, 0, 0}, 60, 50, 0.01f, 24, 1.0f, 0.01f, 4, 0};
    const auto scalp = gridScalp(2, 1.0f);
    DrawItem item;
    item.mayStage = true;
    // The baseline goes in before the threshold is lowered, so it is written at once and gives the
    // item something to show.
    upload(item, linesGeometry(standingStrands(twelveStrands), scalp, true, nullptr));
    const StreamBytes fewBytes = writtenStreams(*item.lines, false);
    QRhiBuffer* const shown = item.positions.get();

    // One byte as the threshold makes the next upload large enough to be staged, whatever its real
    // size.
    renderer.stagedUploadBytes = 1;
    const auto many = linesGeometry(standingStrands(grid), scalp, true, nullptr);
    const uint64_t uploads = renderer.strandUploads();
    upload(item, many);
    // Until the swap the item stays as it was: old buffers, geometry still pending, upload count
    // unchanged. Clearing the pending geometry this early would leave nothing to swap in later.
    ASSERT_NE(item.staged, nullptr);
    EXPECT_EQ(item.positions.get(), shown);
    EXPECT_EQ(item.pendingGeometry, many);
    EXPECT_EQ(renderer.strandUploads(), uploads);
    expectStreams(rhi(), item, fewBytes);

    ASSERT_TRUE(stagedFillEnds(item));
    ASSERT_EQ(item.staged->fill->state(), StagedBufferFill::State::Done);
    // The next upload swaps them in, with nothing left to write.
    upload(item, many);
    EXPECT_EQ(item.staged, nullptr);
    EXPECT_EQ(item.pendingGeometry, nullptr);
    EXPECT_EQ(renderer.strandUploads(), uploads + 1);
    EXPECT_TRUE(item.linesUploaded);
    EXPECT_EQ(item.lines, many->lines);
    EXPECT_EQ(item.pointCount, many->lines->strands->pointCount());
    EXPECT_EQ(item.indexCount, many->lines->indexCount);
    expectStreams(rhi(), item, writtenStreams(*many->lines, false));
    // Storage for the level of detail's list came with them, as large as the lines' indices.
    ASSERT_NE(renderer.strandDraw().indexBuffer, nullptr);
    // Four bytes an index, so the list has room even when the level of detail keeps all the lines.
    EXPECT_EQ(uint64_t(renderer.strandDraw().indexBuffer->size()), 4 * many->lines->indexCount);
    EXPECT_EQ(renderer.strandDraw().indexKey, 0u) << "its list is made anew";
    // Buffers of that size stay: the next uploads, in part and whole, are made here.
    const auto moved = linesGeometry(movedStrands(*many->lines->strands, {5, 2999}, {0, 1, 0}),
                                     scalp, true, nullptr);
    upload(item, moved, changedStrands({5, 2999}));
    // The threshold is still one byte. What keeps these uploads off the worker is that the buffers
    // already have the right size.
    EXPECT_TRUE(renderer.lastUploadPartial());
    EXPECT_EQ(item.staged, nullptr);
    expectStreams(rhi(), item, writtenStreams(*moved->lines, false));
    item.linesUploaded = false;
    upload(item, many);
    EXPECT_FALSE(renderer.lastUploadPartial());
    EXPECT_EQ(item.staged, nullptr);
    expectStreams(rhi(), item, writtenStreams(*many->lines, false));
}

TEST_P(GroomRendererUploadsGl, LinesThatCameDuringAStagedFillAreUploadedWholeAfterIt) {
    if (rhi()->backend() != QRhi::OpenGLES2)
        GTEST_SKIP() << "only OpenGL fills buffers on a worker";
    const StrandGrid grid{{0, 0, 0}, 60, 50, 0.01f, 24, 1.0f, 0.01f, 4, 0};
    const auto first = standingStrands(grid);
    DrawItem item;
    item.mayStage = true;
    renderer.stagedUploadBytes = 1;
    upload(item, linesGeometry(first, nullptr, false, nullptr));
    ASSERT_NE(item.staged, nullptr);
    EXPECT_EQ(item.positions, nullptr) << "nothing on show yet";
    // A stroke's next result names its changes against the lines before it, which the GPU
    // does not hold yet.
    const auto next = linesGeometry(movedStrands(*first, {3}, {0, 1, 0}), nullptr, false, nullptr);
    // Set by hand because the helper would call uploadGeometry at once, while the fill may still
    // be running. The new lines have to arrive during the fill and be met only after it ends.
    item.pendingGeometry = next;
    item.pendingChanges = changedStrands({3});
    ASSERT_TRUE(stagedFillEnds(item));
    QRhiResourceUpdateBatch* batch = rhi()->nextResourceUpdateBatch();
    renderer.uploadGeometry(rhi(), batch, item);
    submit(rhi(), batch);
    EXPECT_EQ(item.staged, nullptr);
    EXPECT_EQ(item.pendingGeometry, nullptr);
    EXPECT_EQ(item.pendingChanges, nullptr);
    // The list names strand 3 against the first set, which was never on show, so it is not relied
    // on. The same call that ends the fill also writes the new lines whole.
    EXPECT_FALSE(renderer.lastUploadPartial());
    EXPECT_EQ(item.lines, next->lines);
    expectStreams(rhi(), item, writtenStreams(*next->lines, false));
}

// A stroke's preview in layer 0 stands in for the groom hidden behind it: the commit's upload
// of the same size is filled into the groom's own buffers on the worker while the preview stays
// on show, and a frame begun after the fill shows the commit. Without a stand-in such an upload
// is written at once.
TEST_P(GroomRendererUploadsGl, ACommitBehindAStrokesPreviewIsFilledInPlaceWhileThePreviewShows) {
    if (rhi()->backend() != QRhi::OpenGLES2)
        GTEST_SKIP() << "only OpenGL fills buffers on a worker";
    const StrandGrid grid{{0, 0, 0}, 60, 50, 0.01f, 24, 1.0f, 0.01f, 4, 0};
    const auto scalp = gridScalp(2, 1.0f);
    const auto groom = standingStrands(grid);
    const auto preview = linesGeometry(movedStrands(*groom, {5}, {0, 1, 0}), scalp, true, nullptr);
    const auto commit =
        linesGeometry(movedStrands(*groom, {5, 2999}, {0, 1, 0}), scalp, true, nullptr);
    OffscreenTarget target(QSize(32, 32), rhi(), 1);
    renderer.setLookdev(false);
    // ASSERT_EQ returns from this lambda only, so a frame that fails marks the test as failed but
    // does not stop it here.
    const auto frame = [&] { ASSERT_EQ(target.render(renderer, OrbitCamera(), false).frames, 1); };
    // Marks the layer as changed without giving it geometry, while keepPrevious tells the renderer
    // to hold on to what the layer had. That keeps the groom's buffers through the stroke and the
    // preview's through the landing.
    const auto hiddenKeeping = [](DisplayFrame& frame, uint32_t id) {
        frame.layers[id].id = id;
        frame.layers[id].geometryChanged = true;
        frame.layers[id].keepPrevious = true;
    };
    const auto shown = linesGeometry(groom, scalp, true, nullptr);
    renderer.setDisplayFrame(layerFrame(1, shown));
    frame();
    const DrawItem& groomItem = renderer.layerItem(1);
    const DrawItem& previewItem = renderer.layerItem(0);
    // Kept to prove later that the commit went into this very buffer and not into a new one.
    const QRhiBuffer* const groomPositions = groomItem.positions.get();
    ASSERT_NE(groomPositions, nullptr);

    DisplayFrame stroke = layerFrame(0, preview);
    hiddenKeeping(stroke, 1);
    renderer.setDisplayFrame(stroke);
    frame();
    ASSERT_TRUE(previewItem.linesUploaded);

    // Now the roles turn: the commit goes to layer 1 and the preview in layer 0 becomes the kept,
    // hidden one, which lets it stand in during the fill.
    DisplayFrame landing = layerFrame(1, commit);
    hiddenKeeping(landing, 0);
    renderer.stagedUploadBytes = 1;
    renderer.setDisplayFrame(landing);
    frame();
    ASSERT_NE(groomItem.staged, nullptr);
    EXPECT_EQ(groomItem.staged->standIn, &previewItem);
    EXPECT_EQ(groomItem.lines, shown->lines) << "the hidden groom is not on show yet";
    expectStreams(rhi(), previewItem, writtenStreams(*preview->lines, false));

    ASSERT_TRUE(stagedFillEnds(groomItem));
    ASSERT_EQ(groomItem.staged->fill->state(), StagedBufferFill::State::Done);
    // No new display frame is set. Drawing again is enough to take over a finished fill.
    frame();
    EXPECT_EQ(groomItem.staged, nullptr);
    EXPECT_EQ(groomItem.positions.get(), groomPositions) << "filled in place";
    EXPECT_EQ(groomItem.lines, commit->lines);
    EXPECT_EQ(groomItem.keptHiddenSince, 0u);
    expectStreams(rhi(), groomItem, writtenStreams(*commit->lines, false));

    // This frame does not ask to keep layer 0, so nothing can stand in. The buffers would be on
    // show while being filled, so the upload is written within the frame although the threshold is
    // still one byte.
    const auto again = linesGeometry(groom, scalp, true, nullptr);
    renderer.setDisplayFrame(layerFrame(1, again));
    frame();
    EXPECT_EQ(groomItem.staged, nullptr);
    EXPECT_EQ(groomItem.lines, again->lines);
    expectStreams(rhi(), groomItem, writtenStreams(*again->lines, false));
}

TEST_P(GroomRendererUploadsGl, ReleasingAnItemDuringAStagedFillDropsItAndLaterUploadsWork) {
    if (rhi()->backend() != QRhi::OpenGLES2)
        GTEST_SKIP() << "only OpenGL fills buffers on a worker";
    const StrandGrid grid{{0, 0, 0}, 60, 50, 0.01f, 24, 1.0f, 0.01f, 4, 0};
    const auto geometry = linesGeometry(standingStrands(grid), nullptr, true, nullptr);
    renderer.stagedUploadBytes = 1;
    DrawItem item;
    item.mayStage = true;
    upload(item, geometry);
    ASSERT_NE(item.staged, nullptr);
    // Called while the worker may still be filling, so the release has to end the staged upload
    // together with the item's buffers.
    item.releaseGpu();
    EXPECT_EQ(item.staged, nullptr);
    // With zero the same geometry is written at once although the item may still stage, so its
    // buffers can be read back without a wait.
    renderer.stagedUploadBytes = 0;
    upload(item, geometry);
    expectStreams(rhi(), item, writtenStreams(*geometry->lines, false));
}

// Runs each test above once for every entry in testBackends; the tests of staged fills skip
// themselves where the back end is not OpenGL.
INSTANTIATE_TEST_SUITE_P(BackEnds, GroomRendererUploadsGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
