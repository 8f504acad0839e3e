#pragma once

#include "app/render/renderResources.h"

#include <QString>

class QRhi;
class QRhiRenderPassDescriptor;

namespace velloran::app {

struct PipelineSet;

// Makes `set` fit the pass: when the QRhi, the pass's serialized format and the sample count
// are those it was built for (and it was built), nothing is done and false returned. Otherwise
// every pipeline is made again from the packs under shaderRoot, true is returned, and the
// coverage kinds use the sample-mask fragment shaders above one sample. A pipeline that cannot
// be made logs "Velloran: a viewport pipeline could not be made (kind <n>)" and stays in its
// slot unusable; a coverage kind whose mask pipeline fails is made again with the alpha shader.
bool buildPipelineSet(QRhi* rhi, QRhiRenderPassDescriptor* pass, int sampleCount, PipelineSet& set,
                      const QString& shaderRoot = QLatin1String(viewportShaderRoot));

} // namespace velloran::app
