#pragma once

#include "app/render/DrawKind.h"
#include "app/viewport/BufferUpload.h"

#include <QtGui/private/qrhi_p.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
class StrandLines;
struct DisplayGeometry;
struct StrandChanges;
struct StrandColors;
} // namespace velloran

namespace velloran::app {

struct StagedStrandUpload;

// One drawable thing of the viewport renderer: its pipeline kind, one GPU buffer per vertex
// attribute, its indices, a uniform block for the plain and the look-dev pass, and the work
// waiting for the next upload. GPU objects belong to the renderer's current QRhi.
struct DrawItem {
    DrawItem();
    ~DrawItem();
    DrawItem(const DrawItem&) = delete;
    DrawItem& operator=(const DrawItem&) = delete;

    // Deletes every buffer and binding, so nothing is uploaded: indexCount and pointCount 0,
    // linesUploaded false, lines and a staged upload dropped. CPU arrays and pending work stay.
    void releaseGpu();
    // The buffer of that attribute.
    std::unique_ptr<QRhiBuffer>& buffer(BufferSlot slot);

    DrawKind kind = DrawKind::Lines;
    std::unique_ptr<QRhiBuffer> positions;
    std::unique_ptr<QRhiBuffer> normals;
    std::unique_ptr<QRhiBuffer> tangents;
    std::unique_ptr<QRhiBuffer> texCoords;
    std::unique_ptr<QRhiBuffer> colors;
    std::unique_ptr<QRhiBuffer> indices;
    std::unique_ptr<QRhiBuffer> offsets;
    std::unique_ptr<QRhiBuffer> uniforms;        // plain pass, 160 bytes
    std::unique_ptr<QRhiBuffer> lookdevUniforms; // inside the look-dev pass
    std::unique_ptr<QRhiShaderResourceBindings> bindings;
    std::unique_ptr<QRhiShaderResourceBindings> lookdevBindings;
    uint32_t indexCount = 0; // 0: nothing uploaded
    // The share of the guides' curves a moving view draws; 0: it draws them all.
    std::unique_ptr<QRhiBuffer> motionIndices;
    uint32_t motionIndexCount = 0;
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
    bool visible = false;
    // Waiting for the next upload, which drops them.
    std::shared_ptr<const DisplayGeometry> pendingGeometry;
    std::shared_ptr<const StrandChanges> pendingChanges; // what differs from the buffers
    std::shared_ptr<const StrandColors> pendingColors;   // colours without new geometry
    // The strand lines the buffers were last filled from; kept after the upload.
    std::shared_ptr<const StrandLines> lines;
    bool linesUploaded = false; // a complete upload of lines: the next may be partial
    // New buffers a worker is filling for the pending lines; the buffers above stay on show.
    std::unique_ptr<StagedStrandUpload> staged;
    // Whether a full upload of lines may be staged: only where every frame uploads the item,
    // so that one lands it (the layers; not the level of detail's clump lines, uploaded when
    // their key changes).
    bool mayStage = false;
    uint64_t pointCount = 0;
    uint64_t topologyKey = 0;
    uint64_t widthKey = 0;
    bool uploadedThisFrame = false;
    // When the layer went hidden keeping its buffers (a count of display frames; 0: its buffers
    // hold what it shows), until new geometry is uploaded into them.
    uint64_t keptHiddenSince = 0;
    // Built by the renderer itself (surfaces, guide dots).
    std::vector<float> cpuPositions;
    std::vector<float> cpuNormals;
    std::vector<float> cpuOffsets;
    std::vector<float> cpuColors;
    std::vector<uint32_t> cpuIndices;
    bool cpuDirty = false;
};

} // namespace velloran::app
