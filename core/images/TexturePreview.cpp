/*
 * Keeps an RGBA copy of a paint for display and tracks which parts changed. update takes the
 * paint's dirty rectangle, converts that area and logs it under a new version; changedSince lets a
 * reader holding an older version and identity learn what to fetch again. Rectangles stay in the
 * paint's row order, although the pixels are stored bottom row first.
 */
#include "images/TexturePreview.h"

#include "images/TexturePaint.h"
#include "images/detail/toByte.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace velloran {

namespace {

// Shared by all previews, so two of them never carry the same number; the first one given out is
// 1.
std::atomic<uint64_t> previewIdentities{0};

std::array<uint8_t, 4> previewPixel(const uint8_t* source, int32_t sourceChannels,
                                    const TexturePreview::View& view) {
    const std::array<uint8_t, 4> p =
        sourceChannels == 1 ? std::array<uint8_t, 4>{source[0], source[0], source[0], 255}
                            : std::array<uint8_t, 4>{source[0], source[1], source[2], source[3]};
    // A four-channel view is always opaque: a channel from 0 to 3 is shown as gray, and any other
    // value shows the colour. Alpha passes through only in the views handled below, and only on
    // request.
    if (view.channels == 4) {
        if (view.channel >= 0 && view.channel <= 3) {
            const uint8_t c = p[static_cast<std::size_t>(view.channel)];
            return {c, c, c, 255};
        }
        return {p[0], p[1], p[2], 255};
    }
    return {p[0], p[1], p[2], view.alpha ? p[3] : uint8_t{255}};
}

TexelRect clipped(const TexelRect& r, int32_t width, int32_t height) {
    return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width), std::min(r.y1, height)};
}

// Expects a rectangle already clipped to the image, as negative rows would wrap in the casts.
// `out` must hold width x height x 4 bytes.
template <class SourceOf>
void convertRows(const TexelRect& rect, int32_t width, int32_t height, int32_t channels,
                 const TexturePreview::View& view, std::vector<uint8_t>& out,
                 const SourceOf& sourceOf) {
    parallelFor(
        static_cast<std::size_t>(rect.y0), static_cast<std::size_t>(rect.y1),
        [&](std::size_t y) {
            // Flips vertically: with a height of 4, image row 0 lands in output row 3.
            uint8_t* row = &out[(static_cast<std::size_t>(height) - 1 - y) *
                                static_cast<std::size_t>(width) * 4];
            uint8_t source[4];
            for (int32_t x = rect.x0; x < rect.x1; ++x) {
                sourceOf(y * static_cast<std::size_t>(width) + static_cast<std::size_t>(x), source);
                const std::array<uint8_t, 4> p = previewPixel(source, channels, view);
                std::copy(p.begin(), p.end(), row + 4 * static_cast<std::size_t>(x));
            }
        },
        16);
}

} // namespace

TexelRect TexturePreview::update(TexturePaint& paint, const View& view) {
    TexelRect rect;
    // A new size or view makes every stored pixel stale, so all are redone under a new identity.
    // The version keeps counting, and it is the identity that tells readers their old copy is
    // useless.
    if (paint.width() != width_ || paint.height() != height_ || !(view == view_) || rgba_.empty()) {
        width_ = paint.width();
        height_ = paint.height();
        view_ = view;
        rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
        identity_ = ++previewIdentities;
        history_.clear();
        rect = {0, 0, width_, height_};
    } else {
        rect = paint.dirty();
    }
    // Taken after a full rebuild too, since that already covers the pending changes.
    paint.takeDirty();
    if (rect.empty())
        return {};
    // Gutter pixels show a source texel's value, so a stroke can change pixels beyond the dirty
    // rectangle; the margin takes in those within 8 texels.
    rect = clipped({rect.x0 - 8, rect.y0 - 8, rect.x1 + 8, rect.y1 + 8}, width_, height_);
    if (rect.empty())
        return {};
    const TexelTable& table = paint.texels();
    const std::vector<float>& pixels = paint.pixels();
    const auto c = static_cast<std::size_t>(paint.channels());
    convertRows(
        rect, width_, height_, paint.channels(), view_, rgba_, [&](std::size_t t, uint8_t* source) {
            const int64_t s = table.sourceTexel(t);
            for (std::size_t k = 0; k < c; ++k)
                source[k] = s < 0 ? 0 : detail::toByte(pixels[static_cast<std::size_t>(s) * c + k]);
        });
    ++version_;
    history_.push_back({version_, rect});
    // Bounds the log to 64 changes; a reader further behind gets the whole image.
    if (history_.size() > 64)
        history_.erase(history_.begin());
    return rect;
}

TexelRect TexturePreview::changedSince(uint64_t v, uint64_t identity) const {
    if (identity == identity_ && v <= version_) {
        if (v == version_)
            return {};
        // Every change after v must still be logged. With versions 11 to 74 kept, v = 10 gets the
        // union of them all, while v = 9 misses one and falls through to the whole image.
        if (!history_.empty() && v + 1 >= history_.front().version) {
            TexelRect changed;
            for (const Change& change : history_)
                if (change.version > v)
                    changed.unite(change.rect);
            return changed;
        }
    }
    return {0, 0, width_, height_};
}

// The same conversion for bytes that are already made, one per texel for gray and otherwise four.
// Pixels of `out` outside the rectangle keep their values.
void previewPixels(const std::vector<uint8_t>& bytes, int32_t width, int32_t height,
                   int32_t channels, const TexturePreview::View& view, const TexelRect& rect,
                   std::vector<uint8_t>& out) {
    const TexelRect r = clipped(rect, width, height);
    if (r.empty())
        return;
    const std::size_t stride = channels == 1 ? 1 : 4;
    convertRows(
        r, width, height, channels == 1 ? 1 : 4, view, out,
        [&](std::size_t t, uint8_t* source) { std::copy_n(&bytes[t * stride], stride, source); });
}

} // namespace velloran
