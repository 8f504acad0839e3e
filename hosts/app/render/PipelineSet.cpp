/*
 * Looks up a kind's pipeline for either pass and gives null for one whose create failed.
 */
#include "app/render/PipelineSet.h"

namespace velloran::app {

QRhiGraphicsPipeline* PipelineSet::pipeline(DrawKind kind, bool translucentPass) const {
    const auto& pair = (translucentPass ? translucent : main)[static_cast<int>(kind)];
    return pair && pair->created ? pair->pipeline.get() : nullptr;
}

} // namespace velloran::app
