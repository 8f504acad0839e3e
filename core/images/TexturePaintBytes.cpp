/*
 * Turns the float texels of a paint into 8-bit images, without changing the paint. One row walker
 * clips a rectangle and converts its rows in parallel; on it rest three treatments of uncovered
 * texels: zeroed, filled from the table's source texel, or grown outward from the covered ones
 * ring by ring. The gray and PNG results start from the grown form, so the same ring count gives
 * the same padding in each.
 */
#include "images/TexturePaint.h"

#include "images/detail/compactRows.h"
#include "images/detail/toByte.h"
#include "images/mapChannels.h"
#include "images/writePng.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

// Rows of the rectangle clipped to the image, in parallel (16 rows a task).
template <class Body>
void forRectRows(const TexelRect& rect, int32_t width, int32_t height, const Body& body) {
    // The body gets a half-open column range: a rectangle {-3, 2, 5, 40} in a 32 x 32 image runs
    // rows 2 to 31 with columns 0 to 4. Clipping to 0 also keeps the casts to size_t below from
    // wrapping. Rows run as separate tasks, so a body may write only to its own row.
    const int32_t x0 = std::max(rect.x0, 0), x1 = std::min(rect.x1, width);
    const int32_t y0 = std::max(rect.y0, 0), y1 = std::min(rect.y1, height);
    if (x0 >= x1 || y0 >= y1)
        return;
    parallelFor(
        static_cast<std::size_t>(y0), static_cast<std::size_t>(y1),
        [&](std::size_t y) { body(static_cast<int32_t>(y), x0, x1); }, 16);
}

void writeBytes(const float* values, std::size_t channels, uint8_t* out) {
    for (std::size_t k = 0; k < channels; ++k)
        out[k] = detail::toByte(values[k]);
}

} // namespace

// Writes at full-image offsets and never resizes, so `out` must already hold width x height x
// channels bytes. A gutter texel takes the value of its source texel, which may lie outside the
// rectangle; a negative source means there is nothing to show and gives 0.
void TexelTable::toBytes(const std::vector<float>& values, int32_t channels, const TexelRect& rect,
                         std::vector<uint8_t>& out) const {
    const auto c = static_cast<std::size_t>(channels);
    forRectRows(rect, width, height, [&](int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x) {
            const auto t = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x);
            const int64_t s = sourceTexel(t);
            if (s >= 0)
                writeBytes(&values[static_cast<std::size_t>(s) * c], c, &out[t * c]);
            else
                std::fill_n(&out[t * c], c, uint8_t{0});
        }
    });
}

// Reads coverage rather than source texels, so the gutter comes out as 0 here. As in toBytes,
// `out` must already have the size of the whole image.
void TexturePaint::bytes(const TexelRect& rect, std::vector<uint8_t>& out) const {
    const auto c = static_cast<std::size_t>(channels_);
    const std::vector<uint8_t>& coverage = texels_->coverage;
    forRectRows(rect, width_, height_, [&](int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x) {
            const auto t = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x);
            if (coverage[t])
                writeBytes(&pixels_[t * c], c, &out[t * c]);
            else
                std::fill_n(&out[t * c], c, uint8_t{0});
        }
    });
}

std::vector<uint8_t> TexturePaint::gutterBytes() const {
    std::vector<uint8_t> out(pixels_.size());
    texels_->toBytes(pixels_, channels_, {0, 0, width_, height_}, out);
    return out;
}

std::vector<uint8_t> TexturePaint::paddedBytes(int32_t rings) const {
    std::vector<uint8_t> out(pixels_.size(), 0);
    if (rings < 1) {
        bytes({0, 0, width_, height_}, out);
        return out;
    }
    const int32_t w = width_, h = height_;
    const auto c = static_cast<std::size_t>(channels_);
    const std::vector<uint8_t>& coverage = texels_->coverage;
    std::vector<uint8_t> known(coverage.size());
    std::transform(coverage.begin(), coverage.end(), known.begin(),
                   [](uint8_t v) { return static_cast<uint8_t>(v != 0); });
    std::vector<float> fill(pixels_.size(), 0.0f);
    std::vector<uint8_t> queued(coverage.size(), 0);
    const auto forNeighbors = [w, h](uint32_t t, const auto& visit) {
        detail::forFourNeighbors(w, h, t, visit);
    };
    // The first ring is every uncovered texel that has a covered neighbour. An image with no
    // coverage gives an empty ring, so the loop ends at once and the result stays 0.
    std::vector<uint32_t> ring = detail::compactRows(w, h, 8, [&](std::size_t t) {
        if (known[t])
            return false;
        bool touches = false;
        forNeighbors(static_cast<uint32_t>(t), [&](uint32_t n) { touches = touches || known[n]; });
        return touches;
    });
    for (const uint32_t t : ring)
        queued[t] = 1;
    for (int32_t r = 0; r < rings && !ring.empty(); ++r) {
        // Ring texels read only texels known before this ring, so any split gives one result.
        parallelFor(
            0, ring.size(),
            [&](std::size_t i) {
                const uint32_t t = ring[i];
                float sums[4] = {0, 0, 0, 0};
                int count = 0;
                forNeighbors(t, [&](uint32_t n) {
                    if (!known[n])
                        return;
                    // Painted values stay in pixels_ and averages go to fill, so a neighbour has
                    // to be read from the buffer that owns it.
                    const float* v = coverage[n] ? &pixels_[n * c] : &fill[n * c];
                    for (std::size_t k = 0; k < c; ++k)
                        sums[k] += v[k];
                    ++count;
                });
                // The count is at least 1, because a texel enters a ring only through a known
                // neighbour.
                for (std::size_t k = 0; k < c; ++k)
                    fill[t * c + k] = sums[k] / static_cast<float>(count);
            },
            1024);
        // Marked only after the whole ring is computed; doing it inside the tasks would let ring
        // texels read each other half-written.
        for (const uint32_t t : ring)
            known[t] = 1;
        std::vector<uint32_t> next;
        for (const uint32_t t : ring)
            forNeighbors(t, [&](uint32_t n) {
                // A texel may touch several ring texels. The queued mark lets it in once, so no
                // two tasks of the next ring write the same fill entry.
                if (!known[n] && !queued[n]) {
                    queued[n] = 1;
                    next.push_back(n);
                }
            });
        ring.swap(next);
    }
    forRectRows({0, 0, w, h}, w, h, [&](int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x) {
            const auto t = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(x);
            // Texels the rings never reached keep the 0 that `out` was created with.
            if (known[t])
                writeBytes(coverage[t] ? &pixels_[t * c] : &fill[t * c], c, &out[t * c]);
        }
    });
    return out;
}

std::vector<uint8_t> TexturePaint::grayBytes(int32_t rings) const {
    std::vector<uint8_t> padded = paddedBytes(rings);
    if (channels_ == 1)
        return padded;
    // More than one channel means four here, so each texel spans four bytes. Luminance is taken
    // from the padded bytes, after rounding, and alpha is not read.
    std::vector<uint8_t> gray(padded.size() / 4);
    for (std::size_t t = 0; t < gray.size(); ++t) {
        const uint8_t* p = &padded[4 * t];
        gray[t] = detail::toByte(luminance(static_cast<float>(p[0]) / 255.0f,
                                           static_cast<float>(p[1]) / 255.0f,
                                           static_cast<float>(p[2]) / 255.0f));
    }
    return gray;
}

std::vector<uint8_t> TexturePaint::pngBytes(int32_t rings) const {
    return writePng(width_, height_, channels_, paddedBytes(rings));
}

void TexturePaint::savePng(const std::string& path, int32_t rings) const {
    writePngFile(path, width_, height_, channels_, paddedBytes(rings));
}

} // namespace velloran
