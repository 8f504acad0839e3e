/*
 * Brings a draw item's pending work into its vertex and index buffers. When few strands changed,
 * only their runs are rewritten in the present buffers; otherwise all is written, either at once
 * or, for large uploads on OpenGL, by a worker whose result a later uploadGeometry call lands.
 * While an item holds such a staged upload, its pending geometry, changes and colours wait. The
 * counts and keys noted on the item after an upload describe what its buffers hold, and the next
 * upload relies on them to decide what it may keep.
 */
#include "app/viewport/GroomRenderer.h"

#include "app/viewport/GpuPreviewHook.h"
#include "app/viewport/MappedBufferWrite.h"
#include "app/viewport/QtGLWorker.h"
#include "app/viewport/StagedStrandUpload.h"
#include "app/viewport/StrandDraw.h"
#include "app/viewport/ViewportUniforms.h"
#include "display/DisplayGeometry.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/groupIndexRuns.h"
#include "graph/StrandChanges.h"
#include "strands/StrandSet.h"

#include <QDebug>
#include <QElapsedTimer>
#include <qopengl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

namespace velloran::app {
namespace {

// Runs closer than this many unchanged strands are merged, to limit the number of uploads.
constexpr uint32_t strandRunGap = 64;

void warnBufferNotMade(uint64_t bytes) {
    qWarning("Velloran: a vertex buffer of %zu bytes could not be made", size_t(bytes));
}

// How many distinct strands the list names, or 0 with `inRange` false when one is not below
// the strand count.
uint64_t distinctChangedStrands(const std::vector<uint32_t>& strands, uint64_t strandCount,
                                bool& inRange) {
    // A sorted list without repeats is counted as it is, sparing the copy and the sort.
    inRange = true;
    if (std::is_sorted(strands.begin(), strands.end()) &&
        std::adjacent_find(strands.begin(), strands.end()) == strands.end()) {
        inRange = strands.empty() || strands.back() < strandCount;
        return strands.size();
    }
    std::vector<uint32_t> sorted = strands;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The list is not empty here, since an empty one counts as sorted and returned above. In
    // sorted order the last index is the largest, so testing it covers the others.
    inRange = sorted.back() < strandCount;
    return sorted.size();
}

// Strand buffers are rewritten in part, plain ones are replaced as a whole. As bufferFor compares
// types, an item that changes from one to the other gets new buffers.
QRhiBuffer::Type bufferType(bool strandLines) {
    return strandLines ? QRhiBuffer::Static : QRhiBuffer::Immutable;
}

QRhiBuffer::UsageFlags bufferUsage(BufferSlot slot, bool storage) {
    QRhiBuffer::UsageFlags usage =
        slot == BufferSlot::Indices ? QRhiBuffer::IndexBuffer : QRhiBuffer::VertexBuffer;
    // Storage use lets the GPU preview's compute work write the vertex data; indices are left out.
    if (storage && slot != BufferSlot::Indices)
        usage |= QRhiBuffer::StorageBuffer;
    return usage;
}

// A buffer QRhi makes at a token size, `bytes` in name only, for the worker of the fill it is
// added to to give it its storage; null where it cannot be made.
std::unique_ptr<QRhiBuffer> namedBuffer(QRhi* rhi, QRhiBuffer::Type type,
                                        QRhiBuffer::UsageFlags usage, uint64_t bytes,
                                        StagedBufferFill::Fill& fill) {
    std::unique_ptr<QRhiBuffer> buffer(rhi->newBuffer(type, usage, 16));
    if (!buffer->create())
        return nullptr;
    // Called after create(), this changes the recorded size and allocates nothing. bufferFor and
    // the vertex counts read that size later, so it has to be the full one.
    buffer->setSize(quint32(bytes));
    const QRhiBuffer::NativeBuffer native = buffer->nativeBuffer();
    if (native.slotCount != 1 || !native.objects[0])
        return nullptr;
    // On OpenGL the native object is a pointer to the buffer's name, hence the dereference.
    fill.targets.push_back({*static_cast<const GLuint*>(native.objects[0]), bytes});
    return buffer;
}

// The buffer's own storage as a target of the fill; false where it has no name to give.
bool addInPlace(QRhiBuffer& buffer, StagedBufferFill::Fill& fill) {
    const QRhiBuffer::NativeBuffer native = buffer.nativeBuffer();
    if (native.slotCount != 1 || !native.objects[0])
        return false;
    // The last field sets this target apart from those of namedBuffer: its storage exists already
    // and is overwritten.
    fill.targets.push_back(
        {*static_cast<const GLuint*>(native.objects[0]), uint64_t(buffer.size()), true});
    return true;
}

void ensureUniforms(QRhi* rhi, std::unique_ptr<QRhiBuffer>& buffer,
                    std::unique_ptr<QRhiShaderResourceBindings>& bindings) {
    // The buffer comes first because the bindings refer to it. Both are made once and then kept,
    // so later calls do nothing.
    if (!buffer) {
        buffer.reset(rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer,
                                    int(sizeof(ViewportUniforms))));
        buffer->create();
    }
    if (!bindings) {
        bindings.reset(rhi->newShaderResourceBindings());
        bindings->setBindings({QRhiShaderResourceBinding::uniformBuffer(
            0, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
            buffer.get())});
        bindings->create();
    }
}

} // namespace

void GroomRenderer::uploadGeometry(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item) {
    // While a staged upload runs, the pending work waits for it.
    if (!item.staged || landStagedStrands(item))
        uploadPendingWork(rhi, batch, item);
    // Done even while a staged upload is waiting: strandOccluders, for one, counts an item without
    // bindings as not drawn.
    ensureUniforms(rhi, item.uniforms, item.bindings);
    ensureUniforms(rhi, item.lookdevUniforms, item.lookdevBindings);
}

void GroomRenderer::uploadPendingWork(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item) {
    // Held here because the item's own pointer is reset during the upload, while the geometry is
    // still being read.
    const std::shared_ptr<const DisplayGeometry> geometry = item.pendingGeometry;
    const std::shared_ptr<const StrandLines> lines = geometry ? geometry->lines : nullptr;
    BufferUse use;
    use.strandLines = lines != nullptr;
    use.storage = use.strandLines && gpuPreview_ && rhi->isFeatureSupported(QRhi::Compute);

    if (item.cpuDirty) {
        // Floats and indices both take 4 bytes, so one factor serves each array. An empty array
        // releases its slot.
        const auto upload = [&](BufferSlot slot, const auto& values) {
            uploadBuffer(rhi, batch, item, slot, values.data(), 4 * uint64_t(values.size()), use);
        };
        upload(BufferSlot::Positions, item.cpuPositions);
        upload(BufferSlot::Normals, item.cpuNormals);
        upload(BufferSlot::Offsets, item.cpuOffsets);
        upload(BufferSlot::Colors, item.cpuColors);
        upload(BufferSlot::Indices, item.cpuIndices);
        item.indexCount = uint32_t(item.cpuIndices.size());
        item.cpuDirty = false;
    }

    if (geometry && lines) {
        QElapsedTimer timer;
        timer.start();
        const StrandChanges* changes = item.pendingChanges.get();
        // Tries the changed runs first, then everything. uploadAllStrands returns false when it
        // staged the work; the pending members are then left as they are, colours included, for
        // the call that lands it.
        if ((!changes || !uploadStrandRuns(batch, item, *lines, *changes)) &&
            !uploadAllStrands(rhi, batch, item, lines, use))
            return;
        lastUploadMs_ = double(timer.nsecsElapsed()) / 1e6;
        ++strandUploads_;
        item.uploadedThisFrame = true;
        item.lines = lines;
        item.keptHiddenSince = 0;
        item.pendingGeometry.reset();
        item.pendingChanges.reset();
    } else if (geometry) {
        uploadPlainGeometry(rhi, batch, item, *geometry, use);
    }

    if (item.pendingColors) {
        const std::vector<float> colors = item.pendingColors->pointColors();
        // Counted after the geometry went up, so the colours are matched against the new
        // positions. A position takes 12 bytes and a colour 4 floats: 120 bytes are 10 vertices
        // and need 40 floats. Colours of another length are dropped.
        const uint64_t vertices = item.positions ? uint64_t(item.positions->size()) / 12 : 0;
        if (colors.size() == 4 * vertices)
            uploadBuffer(rhi, batch, item, BufferSlot::Colors, colors.data(),
                         4 * uint64_t(colors.size()), use);
        item.pendingColors.reset();
    }
}

void GroomRenderer::uploadBuffer(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                 BufferSlot slot, const void* data, uint64_t bytes, BufferUse use) {
    if (bytes == 0) {
        item.buffer(slot).reset();
        return;
    }
    if (QRhiBuffer* buffer = bufferFor(rhi, item, slot, bytes, use)) {
        // The batch takes its own copy of the bytes, which is why callers can pass temporaries and
        // reuse the scratch arrays for the next run.
        batch->uploadStaticBuffer(buffer, 0, int(bytes), data);
        logUpload(&item, slot, 0, bytes);
    }
}

QRhiBuffer* GroomRenderer::bufferFor(QRhi* rhi, DrawItem& item, BufferSlot slot, uint64_t bytes,
                                     BufferUse use) {
    std::unique_ptr<QRhiBuffer>& buffer = item.buffer(slot);
    // Tested before the size is narrowed to int below.
    if (refusedAsTooLarge(item, slot, bytes))
        return nullptr;
    const QRhiBuffer::Type type = bufferType(use.strandLines);
    const QRhiBuffer::UsageFlags usage = bufferUsage(slot, use.storage);
    const int size = int(bytes);
    // The size must match exactly, as a larger buffer would give a wrong vertex count where that
    // is derived from the size.
    if (buffer && buffer->size() == size && buffer->type() == type && buffer->usage() == usage)
        return buffer.get();
    buffer.reset(rhi->newBuffer(type, usage, size));
    if (!buffer->create()) {
        // A buffer that could not be made leaves its slot empty, so callers see null and later
        // uploads try again.
        buffer.reset();
        warnBufferNotMade(bytes);
    }
    return buffer.get();
}

bool GroomRenderer::refusedAsTooLarge(DrawItem& item, BufferSlot slot, uint64_t bytes) const {
    if (bytes <= bufferByteLimit_)
        return false;
    // The old buffer goes too, since its contents belong to earlier geometry.
    item.buffer(slot).reset();
    warnBufferNotMade(bytes);
    return true;
}

// Rewrites the changed strands inside the present buffers. Every test comes before the first
// write, so a false return has touched nothing and the caller can go on to a full upload.
bool GroomRenderer::uploadStrandRuns(QRhiResourceUpdateBatch* batch, DrawItem& item,
                                     const StrandLines& lines, const StrandChanges& changes) {
    const StrandSet* strands = lines.strands.get();
    if (!partialUploads_ || changes.all || !item.linesUploaded || !item.positions || !strands)
        return false;
    const uint64_t n = strands->pointCount();
    // Runs are written at their offsets in buffers of fixed size, so the total number of points
    // must be the one uploaded before.
    if (n == 0 || n != item.pointCount)
        return false;
    bool inRange = true;
    const uint64_t changed =
        changes.strands.empty()
            ? 0
            : distinctChangedStrands(changes.strands, strands->strandCount(), inRange);
    // From a third of the strands on, a full upload is made: of 3000 strands, 999 changed still go
    // up in runs, 1000 do not.
    if (!inRange || 3 * changed >= strands->strandCount())
        return false;

    const std::vector<IndexRun> runs = groupIndexRuns(changes.strands, strandRunGap);
    const uint64_t* offsets = strands->offsets.get().data();
    const bool frames = lines.lit && item.normals && item.tangents;
    const bool colors = lines.colors && item.colors;
    const bool uv = item.texCoords != nullptr;
    // Offsets in 64 bits: a run whose bytes would pass a buffer's end, or QRhi's int offsets,
    // makes the upload a full one.
    const uint64_t end = runs.empty() ? 0 : offsets[runs.back().end];
    // A missing buffer counts as fitting, because it is not written. For the others the end of the
    // last run decides: at a stride of 12, an end at point 1000 needs 12000 bytes.
    const auto fits = [&](const std::unique_ptr<QRhiBuffer>& buffer, uint64_t stride) {
        return !buffer ||
               (stride * end <= uint64_t(buffer->size()) && stride * end <= bufferByteLimit_);
    };
    if (!fits(item.positions, 12) ||
        (frames && (!fits(item.normals, 12) || !fits(item.tangents, 12))) ||
        (colors && !fits(item.colors, 16)) || (uv && !fits(item.texCoords, 8)))
        return false;

    uint64_t written = 0;
    for (const IndexRun& run : runs) {
        const uint64_t p0 = offsets[run.begin];
        const uint64_t count = offsets[run.end] - p0;
        // Counts unchanged strands caught between merged runs too: changes to strands 10 and 40
        // make one run from 10 up to 41, which is 31 strands.
        written += run.end - run.begin;
        if (count == 0)
            continue;
        // The run's first point gives the byte offset: with 3 floats per point, a run of 20 points
        // from point 100 writes 240 bytes at offset 1200.
        const auto upload = [&](BufferSlot slot, std::vector<float>& scratch, uint64_t floats) {
            const uint64_t stride = 4 * floats;
            batch->uploadStaticBuffer(item.buffer(slot).get(), int(stride * p0),
                                      int(stride * count), scratch.data());
            logUpload(&item, slot, stride * p0, stride * count);
        };
        scratchPositions_.resize(3 * count);
        lines.writePositions(scratchPositions_.data(), run.begin, run.end);
        upload(BufferSlot::Positions, scratchPositions_, 3);
        if (frames) {
            scratchNormals_.resize(3 * count);
            scratchTangents_.resize(3 * count);
            lines.writeFrames(scratchNormals_.data(), scratchTangents_.data(), run.begin, run.end);
            upload(BufferSlot::Normals, scratchNormals_, 3);
            upload(BufferSlot::Tangents, scratchTangents_, 3);
        }
        if (colors) {
            scratchColors_.resize(4 * count);
            lines.colors->writeColors(scratchColors_.data(), run.begin, run.end);
            upload(BufferSlot::Colors, scratchColors_, 4);
        }
        if (uv) {
            scratchUv_.resize(2 * count);
            lines.writeUv(scratchUv_.data(), 2, run.begin, run.end);
            upload(BufferSlot::TexCoords, scratchUv_, 2);
        }
    }
    // The texture coordinates now match the new width key, which fullStrandWrites compares before
    // keeping them. The topology key stays, as no indices were written.
    item.widthKey = lines.widthKey;
    lastUploadPartial_ = true;
    lastUploadStrands_ = written;
    return true;
}

// Returns true when the buffers were written now, and false when a worker was given the job and
// the item's bookkeeping must wait for landStagedStrands.
bool GroomRenderer::uploadAllStrands(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                     const std::shared_ptr<const StrandLines>& lines,
                                     BufferUse use) {
    std::vector<BufferSlot> dropped;
    std::vector<StrandWrite> writes = fullStrandWrites(item, lines, dropped);
    if (stageStrandWrites(rhi, item, lines, writes, dropped, use))
        return false;
    // Released only once staging was declined; a staged upload carries this list along and
    // releases the slots when it lands.
    for (BufferSlot slot : dropped)
        item.buffer(slot).reset();
    for (const StrandWrite& write : writes)
        writeStrandBuffers(rhi, batch, item, write, use);
    noteFullStrandUpload(item, *lines);
    return true;
}

// Lists what a full upload has to write, without touching a buffer. A slot in neither the writes
// nor the dropped list keeps its present buffer, as indices and texture coordinates can.
std::vector<GroomRenderer::StrandWrite>
GroomRenderer::fullStrandWrites(const DrawItem& item,
                                const std::shared_ptr<const StrandLines>& lines,
                                std::vector<BufferSlot>& dropped) {
    const uint64_t n = lines->strands ? lines->strands->pointCount() : 0;
    std::vector<StrandWrite> writes;
    const auto add = [&](BufferSlot slot, uint64_t bytes, auto write) {
        if (bytes == 0)
            dropped.push_back(slot);
        else
            writes.push_back({{{slot, bytes}}, std::move(write)});
    };
    // The writers capture the shared pointer by value: a worker may run them after this call has
    // returned, when the item may have moved on to other lines.
    add(BufferSlot::Positions, 12 * n,
        [lines](void* const* dst) { lines->writePositions(static_cast<float*>(dst[0])); });

    // The key alone is not enough: the buffer must still exist and hold the full count, and the
    // last upload must have been strand lines.
    const bool keepIndices = item.linesUploaded && item.topologyKey == lines->topologyKey &&
                             item.indices && item.indexCount == lines->indexCount;
    if (!keepIndices)
        add(BufferSlot::Indices, 4 * lines->indexCount,
            [lines](void* const* dst) { lines->writeIndices(static_cast<uint32_t*>(dst[0])); });

    if (lines->lit && n > 0) {
        // One call computes normals and tangents together, so they form a single write with two
        // targets. The order here is the order of dst.
        writes.push_back({{{BufferSlot::Normals, 12 * n}, {BufferSlot::Tangents, 12 * n}},
                          [lines](void* const* dst) {
                              lines->writeFrames(static_cast<float*>(dst[0]),
                                                 static_cast<float*>(dst[1]));
                          }});
    } else {
        dropped.push_back(BufferSlot::Normals);
        dropped.push_back(BufferSlot::Tangents);
    }

    // Texture coordinates hold a pair per point, so an equal width key counts only while the
    // topology is unchanged as well.
    const bool keepUv = keepIndices && item.texCoords && item.widthKey == lines->widthKey;
    if (!keepUv && n > 0)
        add(BufferSlot::TexCoords, 8 * n,
            [lines](void* const* dst) { lines->writeUv(static_cast<float*>(dst[0]), 2); });

    // Lit lines draw in the lit strand colour: no pipeline of theirs binds colours.
    if (lines->colors && item.kind != DrawKind::LitLines)
        add(BufferSlot::Colors, 16 * n,
            [lines](void* const* dst) { lines->colors->writeColors(static_cast<float*>(dst[0])); });
    else
        dropped.push_back(BufferSlot::Colors);
    return writes;
}

// Fills the one or two buffers of a write on this thread, by mapping them where possible and
// through the batch otherwise.
void GroomRenderer::writeStrandBuffers(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                       const StrandWrite& write, BufferUse use) {
    const size_t count = write.buffers.size();
    std::array<QRhiBuffer*, 2> buffers{};
    for (size_t i = 0; i < count; ++i)
        buffers[i] = bufferFor(rhi, item, write.buffers[i].first, write.buffers[i].second, use);
    // Buffers of one write stand or fall together: if the tangents cannot be made, the normals are
    // released as well.
    if (std::find(buffers.begin(), buffers.begin() + count, nullptr) != buffers.begin() + count) {
        for (const auto& [slot, bytes] : write.buffers)
            item.buffer(slot).reset();
        return;
    }
    // The writer runs once: into every buffer mapped, or else into the scratch arrays.
    std::array<std::optional<MappedBufferWrite>, 2> mapped;
    std::array<void*, 2> dst{};
    bool written = true;
    for (size_t i = 0; i < count; ++i) {
        dst[i] = mapped[i].emplace(rhi, buffers[i]).data();
        // One failed mapping sends the whole write to the scratch arrays, since the writer needs
        // all its targets at once.
        written = written && dst[i];
    }
    if (written) {
        write.write(dst.data());
        // unmap() stands first so that it runs for every buffer; with the operands swapped, one
        // failure would leave the next buffer mapped.
        for (size_t i = 0; i < count; ++i)
            written = mapped[i]->unmap() && written;
    }
    // Also reached when an unmap failed after the writer ran. The writer then runs a second time,
    // so it must yield the same data on each run.
    if (!written) {
        for (size_t i = 0; i < count; ++i) {
            // Ends the mapping before the batch is given an upload to the same buffer.
            mapped[i].reset();
            dst[i] = scratchFor(write.buffers[i].first, write.buffers[i].second);
        }
        write.write(dst.data());
        for (size_t i = 0; i < count; ++i)
            batch->uploadStaticBuffer(buffers[i], 0, int(write.buffers[i].second), dst[i]);
    }
    for (const auto& [slot, bytes] : write.buffers)
        logUpload(&item, slot, 0, bytes);
}

// Hands the writes to a worker and puts the staged upload on the item. On false no fill was
// started and the item's buffers are as before, so the caller writes them itself.
bool GroomRenderer::stageStrandWrites(QRhi* rhi, DrawItem& item,
                                      const std::shared_ptr<const StrandLines>& lines,
                                      const std::vector<StrandWrite>& writes,
                                      const std::vector<BufferSlot>& dropped, BufferUse use) {
    // One failure sets stagingFailed_ for the renderer, so the uploads after it, of other items
    // too, are written directly.
    if (stagedUploadBytes == 0 || stagingFailed_ || !item.mayStage ||
        rhi->backend() != QRhi::OpenGLES2)
        return false;
    const QRhiBuffer::Type type = bufferType(use.strandLines);
    // The same test as in bufferFor: such a buffer could be written again without new storage.
    const auto kept = [&](BufferSlot slot, uint64_t bytes) {
        const QRhiBuffer* buffer = item.buffer(slot).get();
        return buffer && uint64_t(buffer->size()) == bytes && buffer->type() == type &&
               buffer->usage() == bufferUsage(slot, use.storage);
    };
    DrawItem* standIn = keptStandIn(item);
    uint64_t fresh = 0;
    uint64_t inPlace = 0;
    for (const StrandWrite& write : writes) {
        for (const auto& [slot, bytes] : write.buffers) {
            // Refused here, with the usual message.
            if (bytes > bufferByteLimit_)
                return false;
            (kept(slot, bytes) ? inPlace : fresh) += bytes;
        }
    }
    // Buffers of the same size were written here, 41-75 ms for a million strands' commit after
    // a stroke: hidden behind the preview, they may be written aside while it stays on show.
    if (fresh < stagedUploadBytes && (!standIn || fresh + inPlace < stagedUploadBytes))
        return false;
    // The worker is made on first need, with QRhi's context current on this thread, and then kept
    // for later uploads.
    if (!bufferWorker_ && rhi->makeThreadLocalNativeContextCurrent())
        bufferWorker_ = makeQtGLWorker();
    if (!bufferWorker_) {
        stagingFailed_ = true;
        return false;
    }

    auto staged = std::make_unique<StagedStrandUpload>();
    std::vector<StagedBufferFill::Fill> fills;
    for (const StrandWrite& write : writes) {
        // One fill per write, its targets added in the order of write.buffers, because the writer
        // finds its destinations by index.
        StagedBufferFill::Fill fill;
        fill.write = write.write;
        for (const auto& [slot, bytes] : write.buffers) {
            if (standIn && kept(slot, bytes)) {
                if (!addInPlace(*item.buffer(slot), fill))
                    return false;
                continue;
            }
            std::unique_ptr<QRhiBuffer> buffer =
                namedBuffer(rhi, type, bufferUsage(slot, use.storage), bytes, fill);
            if (!buffer)
                return false;
            staged->buffers.emplace_back(slot, std::move(buffer));
        }
        fills.push_back(std::move(fill));
    }
    // This fill has no writer: it only gets storage made for as many indices as the lines have.
    if (clumpLod && widthCoverage && lines->indexCount > 0) {
        StagedBufferFill::Fill storage;
        staged->lodIndices = namedBuffer(rhi, QRhiBuffer::Static, QRhiBuffer::IndexBuffer,
                                         4 * lines->indexCount, storage);
        if (!staged->lodIndices)
            return false;
        fills.push_back(std::move(storage));
    }
    staged->lines = lines;
    staged->dropped = dropped;
    staged->standIn = standIn;
    staged->standInCoverage = drawnCoverage_;
    standInBegun_ = standInBegun_ || standIn;
    // Created last, after every step that can still give up. The fill is handed only buffer names;
    // the QRhi buffers stay owned by staged->buffers or, for those filled in place, by the item.
    staged->fill = std::make_unique<StagedBufferFill>(*bufferWorker_, std::move(fills));
    item.staged = std::move(staged);
    return true;
}

// Returns false while the staged upload must wait, and true once it has landed or failed, so that
// the caller goes on with whatever is pending.
bool GroomRenderer::landStagedStrands(DrawItem& item) {
    const StagedBufferFill::State state = item.staged->fill->state();
    if (state == StagedBufferFill::State::Running ||
        (item.staged->standIn && !item.staged->mayLand))
        return false;
    if (state == StagedBufferFill::State::Failed) {
        // Buffers filled in place hold undefined bytes now: the upload after is a full one.
        if (item.staged->standIn) {
            item.linesUploaded = false;
            item.pendingChanges.reset();
        }
        item.staged.reset();
        stagingFailed_ = true;
        return true;
    }
    std::unique_ptr<StagedStrandUpload> staged = std::move(item.staged);
    for (auto& [slot, buffer] : staged->buffers) {
        // Logged before the move below, which leaves the pointer null.
        logUpload(&item, slot, 0, uint64_t(buffer->size()));
        item.buffer(slot) = std::move(buffer);
    }
    for (BufferSlot slot : staged->dropped)
        item.buffer(slot).reset();
    // Lines that came while the layer was hidden replace these at once, staged with storage of
    // their own: the list of the layer on show stays in its buffer.
    const bool replacedAtOnce = item.keptHiddenSince != 0 && item.pendingGeometry &&
                                item.pendingGeometry->lines != staged->lines;
    std::unique_ptr<QRhiBuffer>& lodIndices = strandDraw_->indexBuffer;
    // The new storage is taken only where it is larger than the present one. It holds no list yet,
    // so the key of the old list is cleared with it.
    if (staged->lodIndices && !replacedAtOnce &&
        (!lodIndices || lodIndices->size() < staged->lodIndices->size())) {
        lodIndices = std::move(staged->lodIndices);
        strandDraw_->indexKey = 0;
    }
    noteFullStrandUpload(item, *staged->lines);
    item.lines = staged->lines;
    ++strandUploads_;
    item.uploadedThisFrame = true;
    // Lines that came meanwhile differ from these by more than their changes tell.
    item.pendingChanges.reset();
    // The same lines are done with. Others stay pending, and the caller uploads them next, in
    // full, as their changes were dropped above.
    if (item.pendingGeometry && item.pendingGeometry->lines == staged->lines)
        item.pendingGeometry.reset();
    // Lines that came while the layer was hidden still replace what stood in for it.
    if (!item.pendingGeometry)
        item.keptHiddenSince = 0;
    return true;
}

void GroomRenderer::noteFullStrandUpload(DrawItem& item, const StrandLines& lines) {
    item.indexCount = uint32_t(lines.indexCount);
    // Without a positions buffer the lines count as not uploaded, which rules out a partial upload
    // and kept indices next time.
    item.linesUploaded = item.positions != nullptr;
    item.pointCount = lines.strands ? lines.strands->pointCount() : 0;
    item.topologyKey = lines.topologyKey;
    item.widthKey = lines.widthKey;
    lastUploadPartial_ = false;
    lastUploadStrands_ = lines.strands ? lines.strands->strandCount() : 0;
}

// Each slot has an array of its own, so the pointers for normals and tangents can be in use
// together. A pointer holds until the same slot's array is resized.
void* GroomRenderer::scratchFor(BufferSlot slot, uint64_t bytes) {
    if (slot == BufferSlot::Indices) {
        scratchIndices_.resize(bytes / 4);
        return scratchIndices_.data();
    }
    std::vector<float>& scratch = slot == BufferSlot::Normals     ? scratchNormals_
                                  : slot == BufferSlot::Tangents  ? scratchTangents_
                                  : slot == BufferSlot::TexCoords ? scratchUv_
                                  : slot == BufferSlot::Colors    ? scratchColors_
                                                                  : scratchPositions_;
    scratch.resize(bytes / 4);
    return scratch.data();
}

// True also for a fill that has ended but not landed, whereas stagedUploadRunning counts only
// fills still at work.
bool GroomRenderer::stagedUploadDue() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const auto& item) { return item->staged != nullptr; });
}

bool GroomRenderer::stagedUploadRunning() const {
    return std::any_of(items_.begin(), items_.end(), [](const auto& item) {
        return item->staged && item->staged->fill->state() == StagedBufferFill::State::Running;
    });
}

void GroomRenderer::uploadPlainGeometry(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                        const DisplayGeometry& geometry, BufferUse use) {
    const auto upload = [&](BufferSlot slot, const auto& values) {
        uploadBuffer(rhi, batch, item, slot, values.data(),
                     uint64_t(values.size()) * sizeof(values[0]), use);
    };
    upload(BufferSlot::Positions, geometry.positions);
    upload(BufferSlot::Normals, geometry.normals);
    upload(BufferSlot::Tangents, geometry.tangents);
    upload(BufferSlot::Colors, geometry.colors);
    upload(BufferSlot::Indices, geometry.indices);
    item.indexCount = uint32_t(geometry.indices.size());
    uploadMotionCurves(rhi, batch, item, geometry.indices);
    if (item.kind == DrawKind::LitLines && geometry.texCoordSize == 1) {
        // The attribute always holds two floats; -1 means no width.
        scratchUv_.resize(2 * geometry.texCoords.size());
        for (size_t i = 0; i < geometry.texCoords.size(); ++i) {
            scratchUv_[2 * i] = geometry.texCoords[i];
            scratchUv_[2 * i + 1] = -1.0f;
        }
        upload(BufferSlot::TexCoords, scratchUv_);
    } else {
        upload(BufferSlot::TexCoords, geometry.texCoords);
    }
    // The buffers no longer hold strand lines, so the next ones are uploaded in full and keep
    // neither indices nor texture coordinates.
    item.linesUploaded = false;
    item.lines.reset();
    item.keptHiddenSince = 0;
    item.uploadedThisFrame = true;
    item.pendingGeometry.reset();
    item.pendingChanges.reset();
}

void GroomRenderer::logUpload(const DrawItem* item, BufferSlot slot, uint64_t offset,
                              uint64_t bytes) const {
    if (uploadLog_)
        uploadLog_->push_back({item, slot, offset, bytes});
}

} // namespace velloran::app
