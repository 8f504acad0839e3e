#include "app/viewport/GroomRenderer.h"

#include "app/viewport/GpuPreviewHook.h"
#include "app/viewport/MappedBufferWrite.h"
#include "app/viewport/ViewportUniforms.h"
#include "display/DisplayGeometry.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/groupIndexRuns.h"
#include "graph/StrandChanges.h"
#include "strands/StrandSet.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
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
    inRange = true;
    if (std::is_sorted(strands.begin(), strands.end()) &&
        std::adjacent_find(strands.begin(), strands.end()) == strands.end()) {
        inRange = strands.empty() || strands.back() < strandCount;
        return strands.size();
    }
    std::vector<uint32_t> sorted = strands;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    inRange = sorted.back() < strandCount;
    return sorted.size();
}

void ensureUniforms(QRhi* rhi, std::unique_ptr<QRhiBuffer>& buffer,
                    std::unique_ptr<QRhiShaderResourceBindings>& bindings) {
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
    const std::shared_ptr<const DisplayGeometry> geometry = item.pendingGeometry;
    const std::shared_ptr<const StrandLines> lines = geometry ? geometry->lines : nullptr;
    BufferUse use;
    use.strandLines = lines != nullptr;
    use.storage = use.strandLines && gpuPreview_ && rhi->isFeatureSupported(QRhi::Compute);

    if (item.cpuDirty) {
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
        if (!changes || !uploadStrandRuns(batch, item, *lines, *changes))
            uploadAllStrands(rhi, batch, item, *lines, use);
        lastUploadMs_ = double(timer.nsecsElapsed()) / 1e6;
        ++strandUploads_;
        item.uploadedThisFrame = true;
        item.lines = lines;
        item.pendingGeometry.reset();
        item.pendingChanges.reset();
    } else if (geometry) {
        uploadPlainGeometry(rhi, batch, item, *geometry, use);
    }

    if (item.pendingColors) {
        const std::vector<float> colors = item.pendingColors->pointColors();
        const uint64_t vertices = item.positions ? uint64_t(item.positions->size()) / 12 : 0;
        if (colors.size() == 4 * vertices)
            uploadBuffer(rhi, batch, item, BufferSlot::Colors, colors.data(),
                         4 * uint64_t(colors.size()), use);
        item.pendingColors.reset();
    }

    ensureUniforms(rhi, item.uniforms, item.bindings);
    ensureUniforms(rhi, item.lookdevUniforms, item.lookdevBindings);
}

void GroomRenderer::uploadBuffer(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                 BufferSlot slot, const void* data, uint64_t bytes, BufferUse use) {
    if (bytes == 0) {
        item.buffer(slot).reset();
        return;
    }
    if (QRhiBuffer* buffer = bufferFor(rhi, item, slot, bytes, use)) {
        batch->uploadStaticBuffer(buffer, 0, int(bytes), data);
        logUpload(&item, slot, 0, bytes);
    }
}

QRhiBuffer* GroomRenderer::bufferFor(QRhi* rhi, DrawItem& item, BufferSlot slot, uint64_t bytes,
                                     BufferUse use) {
    std::unique_ptr<QRhiBuffer>& buffer = item.buffer(slot);
    if (refusedAsTooLarge(item, slot, bytes))
        return nullptr;
    const QRhiBuffer::Type type = use.strandLines ? QRhiBuffer::Static : QRhiBuffer::Immutable;
    QRhiBuffer::UsageFlags usage =
        slot == BufferSlot::Indices ? QRhiBuffer::IndexBuffer : QRhiBuffer::VertexBuffer;
    if (use.storage && slot != BufferSlot::Indices)
        usage |= QRhiBuffer::StorageBuffer;
    const int size = int(bytes);
    if (buffer && buffer->size() == size && buffer->type() == type && buffer->usage() == usage)
        return buffer.get();
    buffer.reset(rhi->newBuffer(type, usage, size));
    if (!buffer->create()) {
        buffer.reset();
        warnBufferNotMade(bytes);
    }
    return buffer.get();
}

bool GroomRenderer::refusedAsTooLarge(DrawItem& item, BufferSlot slot, uint64_t bytes) const {
    if (bytes <= bufferByteLimit_)
        return false;
    item.buffer(slot).reset();
    warnBufferNotMade(bytes);
    return true;
}

bool GroomRenderer::uploadStrandRuns(QRhiResourceUpdateBatch* batch, DrawItem& item,
                                     const StrandLines& lines, const StrandChanges& changes) {
    const StrandSet* strands = lines.strands.get();
    if (!partialUploads_ || changes.all || !item.linesUploaded || !item.positions || !strands)
        return false;
    const uint64_t n = strands->pointCount();
    if (n == 0 || n != item.pointCount)
        return false;
    bool inRange = true;
    const uint64_t changed =
        changes.strands.empty()
            ? 0
            : distinctChangedStrands(changes.strands, strands->strandCount(), inRange);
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
        written += run.end - run.begin;
        if (count == 0)
            continue;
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
    item.widthKey = lines.widthKey;
    lastUploadPartial_ = true;
    lastUploadStrands_ = written;
    return true;
}

void GroomRenderer::uploadAllStrands(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                     const StrandLines& lines, BufferUse use) {
    const uint64_t n = lines.strands ? lines.strands->pointCount() : 0;
    // Each writer runs once, into the mapped buffer or else the scratch array, and only for a
    // buffer that can be made.
    const auto stream = [&](BufferSlot slot, auto& scratch, uint64_t count, const auto& fill) {
        const uint64_t bytes = sizeof(scratch[0]) * count;
        if (bytes == 0) {
            item.buffer(slot).reset();
            return;
        }
        QRhiBuffer* buffer = bufferFor(rhi, item, slot, bytes, use);
        if (!buffer)
            return;
        using Value = std::remove_reference_t<decltype(scratch[0])>;
        MappedBufferWrite mapped(rhi, buffer);
        if (mapped.data()) {
            fill(static_cast<Value*>(mapped.data()));
            if (mapped.unmap()) {
                logUpload(&item, slot, 0, bytes);
                return;
            }
        }
        scratch.resize(count);
        fill(scratch.data());
        batch->uploadStaticBuffer(buffer, 0, int(bytes), scratch.data());
        logUpload(&item, slot, 0, bytes);
    };

    stream(BufferSlot::Positions, scratchPositions_, 3 * n,
           [&](float* dst) { lines.writePositions(dst); });

    const bool keepIndices = item.linesUploaded && item.topologyKey == lines.topologyKey &&
                             item.indices && item.indexCount == lines.indexCount;
    if (!keepIndices)
        stream(BufferSlot::Indices, scratchIndices_, lines.indexCount,
               [&](uint32_t* dst) { lines.writeIndices(dst); });

    if (lines.lit && n > 0) {
        uploadFrames(rhi, batch, item, lines, use);
    } else {
        item.normals.reset();
        item.tangents.reset();
    }

    const bool keepUv = keepIndices && item.texCoords && item.widthKey == lines.widthKey;
    if (!keepUv && n > 0)
        stream(BufferSlot::TexCoords, scratchUv_, 2 * n,
               [&](float* dst) { lines.writeUv(dst, 2); });

    // Lit lines draw in the lit strand colour: no pipeline of theirs binds colours.
    if (lines.colors && item.kind != DrawKind::LitLines)
        stream(BufferSlot::Colors, scratchColors_, 4 * n,
               [&](float* dst) { lines.colors->writeColors(dst); });
    else
        item.colors.reset();

    item.indexCount = uint32_t(lines.indexCount);
    item.linesUploaded = item.positions != nullptr;
    item.pointCount = n;
    item.topologyKey = lines.topologyKey;
    item.widthKey = lines.widthKey;
    lastUploadPartial_ = false;
    lastUploadStrands_ = lines.strands ? lines.strands->strandCount() : 0;
}

void GroomRenderer::uploadFrames(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                                 const StrandLines& lines, BufferUse use) {
    const uint64_t bytes = 12 * lines.strands->pointCount();
    QRhiBuffer* normals = bufferFor(rhi, item, BufferSlot::Normals, bytes, use);
    QRhiBuffer* tangents = bufferFor(rhi, item, BufferSlot::Tangents, bytes, use);
    if (!normals || !tangents) {
        item.normals.reset();
        item.tangents.reset();
        return;
    }
    // One writer fills both: both mapped, or both through the batch.
    MappedBufferWrite mappedNormals(rhi, normals);
    MappedBufferWrite mappedTangents(rhi, tangents);
    bool written = false;
    if (mappedNormals.data() && mappedTangents.data()) {
        lines.writeFrames(static_cast<float*>(mappedNormals.data()),
                          static_cast<float*>(mappedTangents.data()));
        const bool normalsKept = mappedNormals.unmap();
        written = mappedTangents.unmap() && normalsKept;
    }
    if (!written) {
        scratchNormals_.resize(bytes / 4);
        scratchTangents_.resize(bytes / 4);
        lines.writeFrames(scratchNormals_.data(), scratchTangents_.data());
        batch->uploadStaticBuffer(normals, 0, int(bytes), scratchNormals_.data());
        batch->uploadStaticBuffer(tangents, 0, int(bytes), scratchTangents_.data());
    }
    logUpload(&item, BufferSlot::Normals, 0, bytes);
    logUpload(&item, BufferSlot::Tangents, 0, bytes);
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
    item.linesUploaded = false;
    item.lines.reset();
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
