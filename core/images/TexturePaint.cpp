/*
 * Holds an editable picture of one or four channels over a scalp's UV layout and changes it with
 * fills, brush stamps and smoothing. A brush call first turns a sphere into texel weights through
 * the table's grid, then blends the pixels and reports how many texels changed. Changes widen the
 * dirty rectangle, which takeDirty hands over and resets. The texel table comes from
 * sharedTexelTable and depends on the image size, not on the channel count. Whole-image edits
 * refuse to run during a recording, while stamp and smooth call recordTiles before they write.
 */
#include "images/TexturePaint.h"

#include "images/Texture.h"
#include "images/detail/compactRows.h"
#include "images/mapChannels.h"
#include "images/sampleMapColor.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace velloran {

namespace {

// The texture's texel index at the paint's texel centre when rounding lands exactly on one,
// else -1: then the texel is sampled instead of copied.
int64_t exactTextureIndex(int32_t paintSize, int32_t textureSize, int32_t i, bool flipped) {
    const auto n = static_cast<float>(paintSize);
    float s = (static_cast<float>(i) + 0.5f) / n;
    if (flipped)
        s = 1.0f - s;
    // With both sizes 4, i = 1 gives s = 0.375 and c = 1, an exact hit. A texture of 8 would give
    // 2.5, which lies between texels, so -1.
    s = std::clamp(s, 0.5f / n, 1.0f - 0.5f / n);
    if (flipped)
        s = 1.0f - s;
    const float c = s * static_cast<float>(textureSize) - 0.5f;
    if (c < 0.0f || c >= static_cast<float>(textureSize) || c != std::floor(c))
        return -1;
    return static_cast<int64_t>(c);
}

} // namespace

// The other constructors build on this one. It leaves all pixels at 0 and marks the whole image
// dirty; channels is taken unchecked, so callers must pass a valid count.
TexturePaint::TexturePaint(const ScalpMesh& scalp, int32_t width, int32_t height, int32_t channels)
    : width_(width), height_(height), channels_(channels) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("TexturePaint: the image needs a positive size");
    texels_ = sharedTexelTable(scalp, width, height);
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                   static_cast<std::size_t>(channels));
    dirty_ = {0, 0, width, height};
}

TexturePaint::TexturePaint(const ScalpMesh& scalp, int32_t width, int32_t height, float value)
    : TexturePaint(scalp, width, height, 1) {
    std::fill(pixels_.begin(), pixels_.end(), std::clamp(value, 0.0f, 1.0f));
}

TexturePaint::TexturePaint(const ScalpMesh& scalp, int32_t width, int32_t height,
                           const std::array<float, 4>& rgba)
    : TexturePaint(scalp, width, height, 4) {
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = std::clamp(rgba[i % 4], 0.0f, 1.0f);
}

TexturePaint::TexturePaint(const ScalpMesh& scalp, const Texture& texture, int32_t channels) {
    // The checks run before the texel table is requested, and texture.image(), dereferenced below,
    // is null for a UDIM set.
    checkSingleImage(texture);
    checkMapChannels(channels, "TexturePaint");
    const int32_t w = texture.width(), h = texture.height();
    if (w <= 0 || h <= 0)
        throw std::invalid_argument("TexturePaint: the image has no size");
    if (scalp.cornerUvs().empty())
        throw std::invalid_argument("the scalp has no UVs to paint a texture map on");
    *this = TexturePaint(scalp, w, h, channels);
    const Texture::Image& image = *texture.image();
    const auto c = static_cast<std::size_t>(channels);
    // Each task writes the pixels of its own row and otherwise only reads, so the rows need no
    // lock.
    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t y) {
            const int64_t row = exactTextureIndex(h, image.height, static_cast<int32_t>(y), true);
            for (int32_t x = 0; x < w; ++x) {
                const int64_t column = exactTextureIndex(w, image.width, x, false);
                std::array<float, 4> rgba;
                // A copy keeps the texel's exact value where interpolation could round it; both
                // the row and the column must hit a centre.
                if (row >= 0 && column >= 0) {
                    const float* p =
                        &image.pixels[4 * static_cast<std::size_t>(row * image.width + column)];
                    rgba = {p[0], p[1], p[2], p[3]};
                } else {
                    rgba = sampleMapColor(
                        texture, (static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                        1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
                }
                float* out =
                    &pixels_[(y * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * c];
                if (channels == 1)
                    out[0] = std::clamp(luminance(rgba[0], rgba[1], rgba[2]), 0.0f, 1.0f);
                else
                    for (int k = 0; k < 4; ++k)
                        out[k] = std::clamp(rgba[static_cast<std::size_t>(k)], 0.0f, 1.0f);
            }
        },
        4);
}

// Each change is handed over once: the stored rectangle is reset in the same step.
TexelRect TexturePaint::takeDirty() { return std::exchange(dirty_, TexelRect{}); }

void TexturePaint::checkNotRecording(const std::string& operation) const {
    if (recording_)
        throw std::logic_error("TexturePaint: " + operation + " while an edit is being recorded");
}

void TexturePaint::fill(const std::array<float, 4>& values, int32_t mask) {
    checkNotRecording("fill");
    const int32_t m = effectiveChannelMask(channels_, mask);
    const auto c = static_cast<std::size_t>(channels_);
    // Bit k of the mask selects channel k, and i % c is the channel of a flat index. Mask 7 on
    // four channels writes red, green and blue and leaves alpha. Texels outside the UV layout are
    // filled too.
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        if (m & (1 << (i % c)))
            pixels_[i] = std::clamp(values[i % c], 0.0f, 1.0f);
    dirty_ = {0, 0, width_, height_};
}

void TexturePaint::fill(float value) {
    if (channels_ == 1) {
        checkNotRecording("fill");
        std::fill(pixels_.begin(), pixels_.end(), std::clamp(value, 0.0f, 1.0f));
        dirty_ = {0, 0, width_, height_};
        return;
    }
    // Mask 7 leaves out bit 3, so a grey fill asks for alpha to be kept.
    fill({value, value, value, 1.0f}, 7);
}

void TexturePaint::setChannels(int32_t channels) {
    checkNotRecording("setChannels");
    // The conversion needs the old count, so channels_ changes after it. If the conversion throws,
    // pixels and count still match.
    pixels_ = convertMapChannels(pixels_, channels_, channels);
    channels_ = channels;
    dirty_ = {0, 0, width_, height_};
}

// valueOf is called in texel order on the calling thread, for texels with a triangle; the others
// keep their pixels. Its values are stored as returned, and a one-channel paint takes the first.
void TexturePaint::assign(const std::function<std::array<float, 4>(const TexelSample&)>& valueOf) {
    checkNotRecording("assign");
    const auto c = static_cast<std::size_t>(channels_);
    const std::vector<TexelSample>& samples = texels_->samples;
    for (std::size_t t = 0; t < samples.size(); ++t) {
        if (samples[t].triangle < 0)
            continue;
        const std::array<float, 4> v = valueOf(samples[t]);
        std::copy_n(v.begin(), c, pixels_.begin() + static_cast<std::ptrdiff_t>(t * c));
    }
    dirty_ = {0, 0, width_, height_};
}

// The column and row are not checked and must lie inside the image. A one-channel paint reads as
// grey with alpha 1.
std::array<float, 4> TexturePaint::rgba(int32_t column, int32_t row) const {
    const std::size_t t = static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(column);
    if (channels_ == 1)
        return {pixels_[t], pixels_[t], pixels_[t], 1.0f};
    return {pixels_[4 * t], pixels_[4 * t + 1], pixels_[4 * t + 2], pixels_[4 * t + 3]};
}

bool TexturePaint::covered(int32_t column, int32_t row) const {
    // The test is for nonzero, not for 1, because covered texels on an island's edge hold 2.
    return texels_->coverage[static_cast<std::size_t>(row * width_ + column)] != 0;
}

Vec3f TexturePaint::position(int32_t column, int32_t row) const {
    return texels_->positions[static_cast<std::size_t>(row * width_ + column)];
}

TexelSample TexturePaint::sample(int32_t column, int32_t row) const {
    return texels_->samples[static_cast<std::size_t>(row * width_ + column)];
}

// The whole image is marked now because later writes through the reference go unseen. A caller
// that keeps it past a takeDirty must call this again to have new writes noticed.
std::vector<float>& TexturePaint::mutablePixels() {
    dirty_ = {0, 0, width_, height_};
    return pixels_;
}

void TexturePaint::markChanged(const std::vector<uint32_t>& changedTexels) {
    if (changedTexels.empty())
        return;
    const auto w = static_cast<uint32_t>(width_);
    // The box starts inside out so that the first texel sets all four sides; the early return
    // keeps that state from reaching unite. Ends are exclusive: at width 10, texels 23 and 41 lie
    // at (3, 2) and (1, 4) and give x 1 to 4, y 2 to 5.
    TexelRect box{width_, height_, 0, 0};
    for (const uint32_t t : changedTexels) {
        const auto x = static_cast<int32_t>(t % w), y = static_cast<int32_t>(t / w);
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
               std::max(box.y1, y + 1)};
    }
    dirty_.unite(box);
}

// Moves the selected channels of each texel towards values by strength times weight, capped at 1:
// from 0.2 towards 1 at 0.5 gives 0.6. The result counts texels with a changed channel, so
// stamping a value already reached returns 0. An entry listed twice blends twice.
int64_t TexturePaint::stamp(const std::vector<TexelWeight>& weighted, float strength,
                            const std::array<float, 4>& values, int32_t mask) {
    const int32_t m = effectiveChannelMask(channels_, mask);
    // Must come before the first write, while pixels_ still holds the old values.
    recordTiles(weighted);
    const auto c = static_cast<std::size_t>(channels_);
    const std::size_t texelCount = pixels_.size() / c;
    std::vector<uint32_t> changed;
    for (const TexelWeight& entry : weighted) {
        float h = strength * entry.weight;
        if (h > 1.0f)
            h = 1.0f;
        // Texels outside the image (weights of another paint) are skipped, never written.
        if (!(h > 0.0f) || entry.texel >= texelCount)
            continue;
        bool wrote = false;
        float* texel = &pixels_[entry.texel * c];
        for (std::size_t k = 0; k < c; ++k) {
            if (!(m & (1 << k)))
                continue;
            const float old = texel[k];
            const float next = std::clamp(old + (values[k] - old) * h, 0.0f, 1.0f);
            if (next != old) {
                texel[k] = next;
                wrote = true;
            }
        }
        if (wrote)
            changed.push_back(static_cast<uint32_t>(entry.texel));
    }
    markChanged(changed);
    return static_cast<int64_t>(changed.size());
}

int64_t TexturePaint::stamp(const Vec3f& centre, float radius, float strength,
                            const std::array<float, 4>& values, int32_t mask,
                            const BrushWeightCallback& callback) {
    return stamp(brushTexelWeights(*this, centre, radius, callback, false), strength, values, mask);
}

int64_t TexturePaint::stamp(const Vec3f& centre, float radius, float strength, float value,
                            const BrushWeightCallback& callback) {
    // Mask 15 includes alpha, unlike the single-value fill.
    return stamp(centre, radius, strength, {value, value, value, value}, 15, callback);
}

// Blends each weighted texel towards the mean of itself and its neighbours in two passes. The
// first reads old pixels and fills next, the second writes them back, so the result does not
// depend on the order of texels or threads.
int64_t TexturePaint::smooth(const std::vector<TexelWeight>& weighted, float strength,
                             int32_t mask) {
    const int32_t m = effectiveChannelMask(channels_, mask);
    recordTiles(weighted);
    const auto c = static_cast<std::size_t>(channels_);
    const std::size_t texelCount = pixels_.size() / c;
    std::vector<TexelWeight> kept;
    kept.reserve(weighted.size());
    for (const TexelWeight& entry : weighted) {
        // The sign of strength is ignored, so a negative one smooths as strongly as a positive
        // one.
        float d = std::fabs(strength) * entry.weight;
        if (d > 1.0f)
            d = 1.0f;
        if (d > 0.0f && entry.texel < texelCount)
            kept.push_back({entry.texel, d});
    }
    // Indexed by position in kept, not by texel, so tasks write separate slots.
    std::vector<float> next(kept.size() * c);
    const std::size_t grain = kept.size() >= 8192 ? 2048 : kept.size();
    parallelFor(
        0, kept.size(),
        [&](std::size_t i) {
            const uint64_t t = kept[i].texel;
            const float* own = &pixels_[t * c];
            // With one channel, own[1] would already be the next texel, or past the end for the
            // last one, so the unused sums start at 0.
            float sums[4] = {own[0], c > 1 ? own[1] : 0.0f, c > 1 ? own[2] : 0.0f,
                             c > 1 ? own[3] : 0.0f};
            int count = 1;
            for (const int32_t n : texels_->neighbors(t)) {
                // A negative neighbour means there is none, and it is left out of the mean instead
                // of counting as 0.
                if (n < 0)
                    continue;
                ++count;
                for (std::size_t k = 0; k < c; ++k)
                    sums[k] += pixels_[static_cast<std::size_t>(n) * c + k];
            }
            for (std::size_t k = 0; k < c; ++k) {
                const float old = own[k];
                // For an own value of 1, three neighbours at 0 and weight 0.5, the mean is 0.25
                // and the result 0.625.
                next[i * c + k] =
                    (m & (1 << k)) ? std::clamp(old + (sums[k] / static_cast<float>(count) - old) *
                                                          kept[i].weight,
                                                0.0f, 1.0f)
                                   : old;
            }
        },
        grain);
    std::vector<uint32_t> changed;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        float* texel = &pixels_[kept[i].texel * c];
        bool wrote = false;
        for (std::size_t k = 0; k < c; ++k)
            if (texel[k] != next[i * c + k]) {
                texel[k] = next[i * c + k];
                wrote = true;
            }
        if (wrote)
            changed.push_back(static_cast<uint32_t>(kept[i].texel));
    }
    markChanged(changed);
    return static_cast<int64_t>(changed.size());
}

int64_t TexturePaint::smooth(const Vec3f& centre, float radius, float strength,
                             const BrushWeightCallback& callback, int32_t mask) {
    return smooth(brushTexelWeights(*this, centre, radius, callback, false), strength, mask);
}

// Collects the texels inside the sphere from the grid cells its box touches, keeps those on the
// part of the surface reached from the nearest one, and weighs them. Texels of weight 0 are left
// out, and the result follows the grid scan order however the weights were computed.
std::vector<TexelWeight> brushTexelWeights(const TexturePaint& paint, const Vec3f& centre,
                                           float radius, const BrushWeightCallback& callback,
                                           bool callbackParallel) {
    const TexelTable& table = paint.texels();
    std::vector<TexelWeight> result;
    const bool finite = std::isfinite(centre.x) && std::isfinite(centre.y) &&
                        std::isfinite(centre.z) && std::isfinite(radius);
    // Values that are not finite are turned away before they could reach the cell index arithmetic
    // below.
    if (table.gridDims[0] == 0 || !(radius > 0.0f) || !finite)
        return result;
    const float c[3] = {centre.x, centre.y, centre.z};
    const float o[3] = {table.gridOrigin.x, table.gridOrigin.y, table.gridOrigin.z};
    int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // With centre 1, radius 0.3, origin 0 and cell size 0.5, the two ends lie at 1.4 and 2.6
        // cells along the axis.
        lo[a] = detail::clampedIndex((c[a] - radius - o[a]) / table.cellSize, table.gridDims[a]);
        hi[a] = detail::clampedIndex((c[a] + radius - o[a]) / table.cellSize, table.gridDims[a]);
    }
    const float r2 = radius * radius;
    std::vector<uint32_t> candidates;
    int64_t nearest = -1;
    float nearestDistance = 0.0f;
    for (int64_t z = lo[2]; z <= hi[2]; ++z)
        for (int64_t y = lo[1]; y <= hi[1]; ++y)
            for (int64_t x = lo[0]; x <= hi[0]; ++x) {
                const auto cell =
                    static_cast<std::size_t>((z * table.gridDims[1] + y) * table.gridDims[0] + x);
                // The texels of a cell lie between its start and the next cell's start, so
                // cellStart needs one entry more than there are cells.
                for (uint32_t k = table.cellStart[cell]; k < table.cellStart[cell + 1]; ++k) {
                    const uint32_t t = table.cellTexels[k];
                    const float d2 = lengthSquared(table.positions[t] - centre);
                    if (!(d2 <= r2))
                        continue;
                    if (nearest < 0 || d2 < nearestDistance)
                        nearest = static_cast<int64_t>(candidates.size()), nearestDistance = d2;
                    candidates.push_back(t);
                }
            }
    if (candidates.empty())
        return result;
    if (table.topology) {
        thread_local std::vector<uint8_t> flags;
        const int32_t start = table.samples[candidates[static_cast<std::size_t>(nearest)]].triangle;
        // Starting from the nearest texel's triangle keeps the brush off another sheet of the
        // surface that lies inside the sphere but is not connected within it.
        const std::size_t reached =
            table.topology->trianglesWithin(start, centre, radius, flags).size();
        // When every triangle was reached there is nothing to remove. After the erase, nearest no
        // longer points at its texel.
        if (reached < table.topology->triangles.size())
            std::erase_if(candidates, [&](uint32_t t) {
                return !flags[static_cast<std::size_t>(table.samples[t].triangle)];
            });
    }
    std::vector<float> weights(candidates.size());
    const BrushFalloff falloff;
    const auto weigh = [&](std::size_t i) {
        weights[i] =
            falloffWeightAt(table.positions[candidates[i]], centre, radius, falloff, callback);
    };
    // A callback is spread over threads only when the caller allows it. Otherwise the grain equals
    // the whole range, as it does for fewer than 4096 texels.
    const bool parallel = candidates.size() >= 4096 && (!callback || callbackParallel);
    parallelFor(0, candidates.size(), weigh, parallel ? 1024 : candidates.size());
    result.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (weights[i] != 0.0f)
            result.push_back({candidates[i], weights[i]});
    return result;
}

} // namespace velloran
