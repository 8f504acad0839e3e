#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran {

// The read-only picture maps and operators sample by UV: one RGBA float image, or a UDIM set of
// 10 x 10 tiles over UV space whose files are decoded the first time a sample falls into them.
// Always shared as std::shared_ptr<const Texture>; every member may be used from any thread.
class Texture {
public:
    struct Image {
        int32_t width = 0;
        int32_t height = 0;
        // Red, green, blue, alpha per texel, rows from the top of the picture, left to right.
        std::vector<float> pixels;
        // Depth of the source: 8, 16, or 32 for floating-point files.
        int32_t bits = 8;

        // Bilinear sample with v pointing up and the picture repeating in both directions;
        // NaN for a NaN or infinite coordinate, whose texel reads still stay inside.
        std::array<float, 4> sample(float u, float v) const;
    };

    // A single image of width x height texels; throws TextureError "Texture: size does not
    // match its data" unless both are above 0 and pixels holds width x height x 4 values.
    Texture(int32_t width, int32_t height, std::vector<float> pixels, int32_t bits);

    // A UDIM set over a pattern holding "<UDIM>" (TextureError "Texture: a UDIM pattern needs
    // <UDIM>" otherwise); no file is touched until a tile is needed.
    explicit Texture(std::string pattern);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A single image's sample, or the tile floor(u) + 10 floor(v) sampled at the fraction;
    // zeros outside the 10 x 10 tiles, for a NaN coordinate and for a missing tile.
    std::array<float, 4> sample(float u, float v) const;

    // The image's size; for a UDIM set that of tile 1001 once it is loaded, otherwise 0.
    // Never loads anything.
    int32_t width() const;
    int32_t height() const;

    // Pixel bytes held: the image's, or those of the tiles loaded so far.
    uint64_t bytes() const;

    // The tile of slot index (tile 1001 + index, 0..99), decoded on first use under the
    // texture's lock; missingTile() when its file is absent or cannot be decoded. Loaded
    // tiles are read without a lock.
    const Image* tile(int index) const;

    // The message of the latest tile that failed to decode; empty until one does.
    std::string tileError() const;

    // The single image, or null for a UDIM set.
    const std::shared_ptr<const Image>& image() const { return image_; }
    // The UDIM pattern, empty for a single image.
    const std::string& pattern() const { return pattern_; }

    // The one image whose address marks a tried and missing tile; never sampled.
    static const Image* missingTile();

private:
    std::shared_ptr<const Image> image_;
    std::string pattern_;
    mutable std::mutex tileMutex_;
    mutable std::array<std::atomic<const Image*>, 100> tileSlots_{};
    mutable std::vector<std::unique_ptr<Image>> loadedTiles_;
    mutable std::atomic<uint64_t> tileBytes_{0};
    mutable std::string lastTileError_;
};

} // namespace velloran
