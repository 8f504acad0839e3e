#pragma once

#include "images/BrushFalloff.h"
#include "images/TexelRect.h"
#include "images/TexelTable.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class Texture;

// One covered texel of a dab and its brush weight.
struct TexelWeight {
    uint64_t texel = 0;
    float weight = 0.0f;
};

// A painted scalp map held while it is painted: a float image over the UV square with 1 (gray)
// or 4 (RGBA) channels, values in [0, 1], its texel table, the rectangle changed since the
// preview last took it, and the undo edit being recorded. Used by one thread at a time; moved,
// never copied.
class TexturePaint {
public:
    // The tiles a stroke changed, with their values before and after; 32 x 32 texel tiles,
    // ascending, each tile's rows top to bottom with channels interleaved.
    struct Edit {
        int32_t width = 0;
        int32_t height = 0;
        int32_t channels = 0;
        std::vector<uint32_t> tiles;
        std::vector<float> before;
        std::vector<float> after;
    };

    // The texture's texels (resampled only where float rounding misses a texel centre).
    // Throws std::invalid_argument for a UDIM set, a channel count other than 1 or 4, a texture
    // of no size or a scalp without UVs.
    TexturePaint(const ScalpMesh& scalp, const Texture& texture, int32_t channels);
    // A gray or colour paint of constant value (clamped). Throws std::invalid_argument
    // "TexturePaint: the image needs a positive size", or as sharedTexelTable.
    TexturePaint(const ScalpMesh& scalp, int32_t width, int32_t height, float value);
    TexturePaint(const ScalpMesh& scalp, int32_t width, int32_t height,
                 const std::array<float, 4>& rgba);
    TexturePaint(TexturePaint&&) = default;
    TexturePaint& operator=(TexturePaint&&) = default;
    TexturePaint(const TexturePaint&) = delete;
    TexturePaint& operator=(const TexturePaint&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t channels() const { return channels_; }
    const std::vector<float>& pixels() const { return pixels_; }
    const TexelTable& texels() const { return *texels_; }
    const std::shared_ptr<const TexelTable>& texelTable() const { return texels_; }
    const TexelRect& dirty() const { return dirty_; }
    // Takes the dirty rectangle, leaving it empty.
    TexelRect takeDirty();
    bool recording() const { return recording_; }

    // Whole-image changes; each throws std::logic_error while an edit is recorded and marks the
    // whole image dirty. fill(value) of a colour paint keeps alpha.
    void fill(const std::array<float, 4>& values, int32_t mask);
    void fill(float value);
    void setChannels(int32_t channels);
    // Every covered texel's first channels values become the function's, unclamped.
    void assign(const std::function<std::array<float, 4>(const TexelSample&)>& valueOf);

    // Column and row must lie inside the image.
    std::array<float, 4> rgba(int32_t column, int32_t row) const;
    bool covered(int32_t column, int32_t row) const;
    Vec3f position(int32_t column, int32_t row) const;
    TexelSample sample(int32_t column, int32_t row) const;
    // The values for writing: the caller keeps their count and range. Marks everything dirty.
    std::vector<float>& mutablePixels();

    // Moves the weighted texels' channels in the mask toward the values by strength x weight
    // (capped at 1; not above 0 changes nothing). Returns the number of changed texels.
    int64_t stamp(const std::vector<TexelWeight>& weighted, float strength,
                  const std::array<float, 4>& values, int32_t mask);
    int64_t stamp(const Vec3f& centre, float radius, float strength,
                  const std::array<float, 4>& values, int32_t mask,
                  const BrushWeightCallback& callback);
    int64_t stamp(const Vec3f& centre, float radius, float strength, float value,
                  const BrushWeightCallback& callback);
    // Moves the weighted texels toward the mean of themselves and their neighbours (across UV
    // seams for edge texels) by |strength| x weight, all from the values before the call.
    int64_t smooth(const std::vector<TexelWeight>& weighted, float strength, int32_t mask);
    int64_t smooth(const Vec3f& centre, float radius, float strength,
                   const BrushWeightCallback& callback, int32_t mask);

    // Undo recording: the first touch of a tile saves its values; takeEdit keeps the tiles
    // that changed. beginEdit while recording throws std::logic_error.
    void beginEdit();
    void recordTiles(const std::vector<TexelWeight>& weighted);
    Edit takeEdit();
    // Writes the edit's after (or before) values. Throws std::logic_error while recording,
    // std::invalid_argument "TexturePaint::applyEdit: the edit is of another image" or "...: the
    // edit's values are short", both before anything is written.
    void applyEdit(const Edit& edit, bool after);

    // Throws std::logic_error "TexturePaint: <operation> while an edit is being recorded".
    void checkNotRecording(const std::string& operation) const;

    // 8-bit conversions: lroundf(clamp(v, 0, 1) x 255). Covered texels of the rectangle get
    // their bytes, uncovered ones 0; texels outside it are untouched.
    void bytes(const TexelRect& rect, std::vector<uint8_t>& out) const;
    // The whole image with the table's gutter showing its sources.
    std::vector<uint8_t> gutterBytes() const;
    // The image with `rings` rings of neighbour averages around the covered texels; rings
    // below 1 give the covered texels only.
    std::vector<uint8_t> paddedBytes(int32_t rings) const;
    // One byte per texel: the padded gray values, or the luminance of the padded colour.
    std::vector<uint8_t> grayBytes(int32_t rings) const;
    // The padded image as PNG bytes, and as a PNG file (errors of writePngFile pass).
    std::vector<uint8_t> pngBytes(int32_t rings) const;
    void savePng(const std::string& path, int32_t rings) const;

private:
    TexturePaint(const ScalpMesh& scalp, int32_t width, int32_t height, int32_t channels);
    int32_t tilesX() const { return (width_ + 31) / 32; }
    TexelRect tileRect(uint32_t tile) const;
    void copyTile(uint32_t tile, std::vector<float>& out) const;
    void markChanged(const std::vector<uint32_t>& changedTexels);

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t channels_ = 1;
    std::vector<float> pixels_;
    std::shared_ptr<const TexelTable> texels_;
    TexelRect dirty_;
    bool recording_ = false;
    std::vector<int32_t> tileSlots_;
    std::vector<uint32_t> editTiles_;
    std::vector<float> editBefore_;
};

// The covered texels within `radius` of `centre` that the surface connects to the nearest one,
// with their falloff weights (the callback's when given, on pool threads only when
// `callbackParallel`); weights of exactly 0 are left out. Nothing for a radius not above 0 or a
// non-finite centre or radius.
std::vector<TexelWeight> brushTexelWeights(const TexturePaint& paint, const Vec3f& centre,
                                           float radius, const BrushWeightCallback& callback,
                                           bool callbackParallel);

} // namespace velloran
