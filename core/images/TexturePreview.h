#pragma once

#include "images/TexelRect.h"

#include <cstdint>
#include <vector>

namespace velloran {

class TexturePaint;

// The viewport's RGBA8 picture of a painted map, bottom row first, converted only where the
// paint changed (plus the 8-texel gutter), with a history telling which rectangle changed since
// a version. Used on the painting thread only.
class TexturePreview {
public:
    // channels 4 selects the colour rules (channel 0-3 shows that channel as gray, any other
    // red, green and blue; alpha always 255); any other count the plain rule (alpha shown when
    // `alpha`).
    struct View {
        int32_t channels = 1;
        int32_t channel = -1;
        bool alpha = true;
        bool operator==(const View&) const = default;
    };
    struct Change {
        uint64_t version = 0;
        TexelRect rect;
    };

    // Converts the paint's dirty rectangle grown by 8 texels, or everything when the size or
    // view changed (under a new identity); takes the paint's dirty rectangle. Returns the
    // rectangle converted, {0, 0, 0, 0} when nothing was.
    TexelRect update(TexturePaint& paint, const View& view);
    // The union of the rectangles changed after version v of buffer `identity`; the whole image
    // for another identity or a version the last 64 updates do not cover.
    TexelRect changedSince(uint64_t v, uint64_t identity) const;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const View& view() const { return view_; }
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    uint64_t version() const { return version_; }
    uint64_t identity() const { return identity_; }
    const std::vector<Change>& history() const { return history_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    View view_;
    std::vector<uint8_t> rgba_;
    uint64_t version_ = 0;
    uint64_t identity_ = 0;
    std::vector<Change> history_;
};

// Preview pixels of an 8-bit image (one byte per texel for 1 channel, else four) by the view's
// rules, for the rectangle's rows, written bottom row first into `out` (width x height x 4).
void previewPixels(const std::vector<uint8_t>& bytes, int32_t width, int32_t height,
                   int32_t channels, const TexturePreview::View& view, const TexelRect& rect,
                   std::vector<uint8_t>& out);

} // namespace velloran
