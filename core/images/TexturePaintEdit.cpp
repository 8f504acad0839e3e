/*
 * Records undo edits in 32 x 32 tiles and writes them back. beginEdit opens a recording,
 * recordTiles saves each tile the first time it is touched, and takeEdit compares the saved tiles
 * with the current pixels, keeps those that differ and closes the recording. applyEdit then
 * restores either side of such an edit, but only between recordings. All of them rely on tileRect
 * for the tile's extent, so saved values line up when they are read back.
 */
#include "images/TexturePaint.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace velloran {

// Tiles count left to right, then top to bottom, and the last column and row are cut at the image
// border. In a 70 x 40 image there are 3 tiles across, so tile 5 is {64, 32, 70, 40}, only 6 x 8
// texels.
TexelRect TexturePaint::tileRect(uint32_t tile) const {
    const auto tx = static_cast<int32_t>(tile % static_cast<uint32_t>(tilesX()));
    const auto ty = static_cast<int32_t>(tile / static_cast<uint32_t>(tilesX()));
    return {tx * 32, ty * 32, std::min(width_, tx * 32 + 32), std::min(height_, ty * 32 + 32)};
}

// Appends to `out` without clearing it, which lets recordTiles stack tiles one after another.
void TexturePaint::copyTile(uint32_t tile, std::vector<float>& out) const {
    const TexelRect r = tileRect(tile);
    const auto c = static_cast<std::size_t>(channels_);
    const std::size_t rowLength = static_cast<std::size_t>(r.x1 - r.x0) * c;
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const auto* row = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                    static_cast<std::size_t>(r.x0)) *
                                   c];
        out.insert(out.end(), row, row + rowLength);
    }
}

void TexturePaint::beginEdit() {
    checkNotRecording("beginEdit");
    recording_ = true;
    // A slot of 0 means the tile is not saved yet; otherwise it is the tile's position in
    // editTiles_ plus 1.
    tileSlots_.assign(
        static_cast<std::size_t>(tilesX()) * static_cast<std::size_t>((height_ + 31) / 32), 0);
    editTiles_.clear();
    editBefore_.clear();
}

// Has to run before the texels are written, since it copies the pixels as they stand. Outside a
// recording it does nothing.
void TexturePaint::recordTiles(const std::vector<TexelWeight>& weighted) {
    if (!recording_)
        return;
    const auto w = static_cast<uint64_t>(width_);
    const uint64_t texelCount = w * static_cast<uint64_t>(height_);
    for (const TexelWeight& entry : weighted) {
        if (entry.texel >= texelCount)
            continue;
        // With a width of 70, texel 2500 is row 35, column 50, which gives tile 3 x 1 + 1 = 4.
        const uint64_t row = entry.texel / w, column = entry.texel % w;
        const auto tile =
            static_cast<uint32_t>(static_cast<uint64_t>(tilesX()) * (row / 32) + column / 32);
        int32_t& slot = tileSlots_[tile];
        if (slot != 0)
            continue;
        editTiles_.push_back(tile);
        slot = static_cast<int32_t>(editTiles_.size());
        copyTile(tile, editBefore_);
    }
}

// Without a recording the edit carries the image's size but no tiles, and applying it changes
// nothing.
TexturePaint::Edit TexturePaint::takeEdit() {
    Edit edit;
    edit.width = width_;
    edit.height = height_;
    edit.channels = channels_;
    if (!recording_)
        return edit;
    recording_ = false;
    const auto c = static_cast<std::size_t>(channels_);
    // Border tiles are smaller, so offsets into editBefore_ must be summed. In a 70 x 40 gray
    // image, tiles 2 and 0 recorded in that order start at 0 and 192 (6 x 32), and the end is
    // 1216.
    std::vector<std::size_t> offsets(editTiles_.size() + 1, 0);
    for (std::size_t i = 0; i < editTiles_.size(); ++i) {
        const TexelRect r = tileRect(editTiles_[i]);
        offsets[i + 1] = offsets[i] + static_cast<std::size_t>((r.x1 - r.x0) * (r.y1 - r.y0)) * c;
    }
    // Sorts positions instead of the tiles themselves, because offsets and editBefore_ stay in
    // recording order.
    std::vector<std::size_t> order(editTiles_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return editTiles_[a] < editTiles_[b]; });
    std::vector<float> current;
    for (const std::size_t i : order) {
        current.clear();
        copyTile(editTiles_[i], current);
        const float* saved = editBefore_.data() + offsets[i];
        // A bytewise comparison: a NaN left untouched counts as unchanged, while 0 turned into -0
        // counts as a change.
        if (std::memcmp(saved, current.data(), current.size() * sizeof(float)) == 0)
            continue;
        edit.tiles.push_back(editTiles_[i]);
        edit.before.insert(edit.before.end(), saved, saved + current.size());
        edit.after.insert(edit.after.end(), current.begin(), current.end());
    }
    // Swapping with an empty vector releases the memory, which clear() would keep until the next
    // edit.
    std::vector<int32_t>().swap(tileSlots_);
    std::vector<uint32_t>().swap(editTiles_);
    std::vector<float>().swap(editBefore_);
    return edit;
}

void TexturePaint::applyEdit(const Edit& edit, bool after) {
    checkNotRecording("applyEdit");
    const auto tileCount =
        static_cast<uint64_t>(tilesX()) * static_cast<uint64_t>((height_ + 31) / 32);
    // The size is compared first, so the tile numbers are judged against the matching grid. A
    // number past the grid would make tileRect point outside the pixels.
    const bool sameImage = edit.width == width_ && edit.height == height_ &&
                           edit.channels == channels_ &&
                           std::all_of(edit.tiles.begin(), edit.tiles.end(),
                                       [&](uint32_t t) { return t < tileCount; });
    if (!sameImage)
        throw std::invalid_argument("TexturePaint::applyEdit: the edit is of another image");
    const std::vector<float>& source = after ? edit.after : edit.before;
    const auto c = static_cast<std::size_t>(channels_);
    // The whole count is checked first, so a short edit never leaves a half-applied undo.
    std::size_t needed = 0;
    for (const uint32_t tile : edit.tiles) {
        const TexelRect r = tileRect(tile);
        needed += static_cast<std::size_t>((r.x1 - r.x0) * (r.y1 - r.y0)) * c;
    }
    if (source.size() < needed)
        throw std::invalid_argument("TexturePaint::applyEdit: the edit's values are short");
    std::size_t offset = 0;
    for (const uint32_t tile : edit.tiles) {
        const TexelRect r = tileRect(tile);
        const std::size_t rowLength = static_cast<std::size_t>(r.x1 - r.x0) * c;
        for (int32_t y = r.y0; y < r.y1; ++y, offset += rowLength)
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(offset), rowLength,
                        pixels_.begin() +
                            static_cast<std::ptrdiff_t>(
                                (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                 static_cast<std::size_t>(r.x0)) *
                                c));
        // Adds to what is already dirty, so changes the preview has not taken yet are not lost.
        dirty_.unite(r);
    }
}

} // namespace velloran
