/*
 * Turns the texture being painted into an RGBA float buffer that the host can show, and drops the
 * working state of a paint stroke. A publish copies just the paint's dirty rectangle, unless the
 * size or the shown channel differs from the previous publish, which forces a full copy. The tool
 * keeps the buffer, and the channel it was filled for, between calls.
 */
#include "brush/BrushTool.h"

#include "brush/StrokeHost.h"
#include "images/TexturePaint.h"
#include "session/TexturePreview.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

int32_t previewChannelOf(const std::string& name) {
    if (name == "r")
        return 0;
    if (name == "g")
        return 1;
    if (name == "b")
        return 2;
    if (name == "a")
        return 3;
    // No single channel: 255 fails the `channel < 4` test in copyPreviewRows, so the full colour
    // is shown, as it is for -1.
    return 255;
}

// Converts the rows of `rect` of the paint into the preview's RGBA: one channel of a colour
// map as gray, else the colour (a gray map gray), alpha 1 where a channel is shown alone.
void copyPreviewRows(TexturePreview& preview, const TexturePaint& paint, int32_t channel,
                     const TexelRect& rect) {
    const std::size_t width = static_cast<std::size_t>(paint.width());
    const int32_t channels = paint.channels();
    const std::vector<float>& pixels = paint.pixels();
    parallelFor(
        static_cast<std::size_t>(rect.y0), static_cast<std::size_t>(rect.y1),
        [&](std::size_t row) {
            float* out = preview.rgba.data() + row * width * 4;
            for (int32_t column = rect.x0; column < rect.x1; ++column) {
                // With a width of 100, row 2 and column 3 give t = 203, and the texel starts at
                // float 812 = 4 * 203. Each worker writes its own row, so no lock is needed.
                const std::size_t t = row * width + static_cast<std::size_t>(column);
                float* texel = out + 4 * static_cast<std::size_t>(column);
                if (channels == 1) {
                    texel[0] = texel[1] = texel[2] = pixels[t];
                    texel[3] = 1.0f;
                } else if (channel >= 0 && channel < 4) {
                    texel[0] = texel[1] = texel[2] = pixels[4 * t + channel];
                    texel[3] = 1.0f;
                } else {
                    for (int32_t c = 0; c < 4; ++c)
                        texel[c] = pixels[4 * t + c];
                }
            }
        },
        16);
}

} // namespace

void BrushTool::publishTexturePreview(StrokeHost& host) {
    if (!paintTexture)
        return;
    if (!texturePreview)
        texturePreview = std::make_shared<TexturePreview>();
    const int32_t channel = paintChannels == 4 ? previewChannelOf(host.previewChannels()) : -1;
    TexturePreview& preview = *texturePreview;
    TexelRect rect = paintTexture->takeDirty();
    if (preview.width != paintTexture->width() || preview.height != paintTexture->height() ||
        channel != texturePreviewChannel) {
        preview.width = paintTexture->width();
        preview.height = paintTexture->height();
        preview.rgba.assign(static_cast<std::size_t>(preview.width) * preview.height * 4, 0.0f);
        texturePreviewChannel = channel;
        // The buffer has just been zeroed, so copying the dirty part alone would leave the rest
        // black and transparent.
        rect = {0, 0, preview.width, preview.height};
    }
    // copyPreviewRows indexes without bounds checks, so the rectangle has to be clipped to the
    // buffer first.
    rect = {std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, preview.width),
            std::min(rect.y1, preview.height)};
    if (!rect.empty())
        copyPreviewRows(preview, *paintTexture, channel, rect);
    host.setPreviewTexture(paintMap, texturePreview);
}

void BrushTool::discardPaint(StrokeHost* host) {
    // These tests read paintValues and paintTexture, so the host's previews must be cleared before
    // the pointers are reset below.
    if (host) {
        if (paintValues)
            host->setPreviewMap(std::string(), nullptr, 1);
        if (paintTexture)
            host->setPreviewTexture(std::string(), nullptr);
    }
    paintValues = nullptr;
    if (paintTexture && paintTexture->recording())
        paintTexture->applyEdit(paintTexture->takeEdit(), false);
    paintTexture = nullptr;
    if (host)
        host->endPaint();
    painted = false;
}

} // namespace velloran
