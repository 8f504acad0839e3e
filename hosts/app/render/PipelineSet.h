#pragma once

#include "app/render/DrawKind.h"

#include <QVector>
#include <QtGui/private/qrhi_p.h>

#include <array>
#include <memory>

namespace velloran::app {

// One pipeline with the bindings layout it was built against: a uniform buffer at binding 0
// for both stages, with no buffer attached. Draw items bind their own bindings of that layout.
struct PipelinePair {
    std::unique_ptr<QRhiShaderResourceBindings> bindings;
    std::unique_ptr<QRhiGraphicsPipeline> pipeline;
    bool created = false; // the pipeline's create succeeded; never draw with it otherwise
};

// The viewport's pipelines for one render pass: one per kind writing depth, and for the
// coverage kinds a translucent one that does not.
struct PipelineSet {
    std::array<std::unique_ptr<PipelinePair>, drawKindCount> main;
    std::array<std::unique_ptr<PipelinePair>, drawKindCount> translucent; // coverage kinds only
    QVector<quint32> format; // the pass's serialized format; empty on OpenGL
    int sampleCount = 0;
    QRhi* rhi = nullptr; // the QRhi the set was built with, which decides alone on OpenGL

    // The kind's pipeline ready to draw with; null when it was never built or failed.
    QRhiGraphicsPipeline* pipeline(DrawKind kind, bool translucentPass = false) const;
};

} // namespace velloran::app
