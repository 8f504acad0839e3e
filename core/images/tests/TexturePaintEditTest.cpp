/*
 * Covers the recording of strokes as edits that can be undone and redone. beginEdit opens a
 * recording, stamps change pixels, and takeEdit closes it and returns the tiles that differ, with
 * their values before and after. applyEdit then writes one of the two sides back, false for before
 * and true for after. Whole-image changes and applyEdit itself are refused while a recording is
 * open.
 */
#include "images/TexturePaint.h"

#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

// Gives every texel the same weight, so that one stamp reaches all tiles of the image.
std::vector<TexelWeight> everyTexel(const TexturePaint& paint, float weight) {
    std::vector<TexelWeight> all;
    for (uint64_t t = 0; t < static_cast<uint64_t>(paint.width() * paint.height()); ++t)
        all.push_back({t, weight});
    return all;
}

TEST(TexturePaintEdit, RefusesWholeImageChangesWhileRecording) {
    const auto grid = testkit::gridScalp(1, 1);
    TexturePaint paint(*grid, 4, 4, 0.25f);
    paint.beginEdit();
    // Each name is the part of the expected message that differs. Even an empty edit is refused,
    // so the check comes before any look at the edit's contents.
    const std::vector<std::pair<std::string, std::function<void()>>> calls{
        {"fill", [&] { paint.fill(1.0f); }},
        {"setChannels", [&] { paint.setChannels(4); }},
        {"assign",
         [&] { paint.assign([](const TexelSample&) { return std::array<float, 4>{}; }); }},
        {"beginEdit", [&] { paint.beginEdit(); }},
        {"applyEdit", [&] { paint.applyEdit({}, true); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(testkit::thrownMessage<std::logic_error>(call),
                  "TexturePaint: " + name + " while an edit is being recorded");
    // A refused call must leave no trace: 16 values in one channel, as constructed.
    EXPECT_EQ(paint.pixels(), std::vector<float>(16, 0.25f));
    EXPECT_EQ(paint.channels(), 1);
}

TEST(TexturePaintEdit, KeepsChangedTilesAndUndoesExactly) {
    const auto grid = testkit::gridScalp(2, 2);
    TexturePaint paint(*grid, 40, 40, std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f});
    const std::vector<float> start = paint.pixels();
    paint.beginEdit();
    // Mask 15 selects all four channels. Red moves 0.37 of the way from 0.1 to 0.9, to about
    // 0.396; the undo below must still match the start exactly, so it has to restore stored values
    // rather than compute them back.
    paint.stamp(everyTexel(paint, 0.37f), 1.0f, {0.9f, 0.8f, 0.7f, 0.6f}, 15);
    const std::vector<float> painted = paint.pixels();
    const TexturePaint::Edit edit = paint.takeEdit();
    EXPECT_FALSE(paint.recording());
    EXPECT_EQ(edit.tiles, (std::vector<uint32_t>{0, 1, 2, 3}));
    // Tiles are 32 texels wide and high and are cut off at the image edge. A 40 x 40 image thus
    // has tiles of 32 x 32, 8 x 32, 32 x 8 and 8 x 8, together 1600 texels of 4 floats.
    EXPECT_EQ(edit.before.size(), 4u * (32 * 32 + 8 * 32 + 32 * 8 + 8 * 8));
    EXPECT_EQ(edit.after.size(), edit.before.size());
    // Tile 1 is 8 columns wide: its second row starts after 8 texels.
    EXPECT_EQ(edit.after[32 * 4], painted[(1 * 40 + 32) * 4]);

    paint.applyEdit(edit, false);
    EXPECT_EQ(paint.pixels(), start);
    paint.applyEdit(edit, true);
    EXPECT_EQ(paint.pixels(), painted);
}

TEST(TexturePaintEdit, DropsTilesThatEndWhereTheyStarted) {
    const auto grid = testkit::gridScalp(1, 1);
    TexturePaint paint(*grid, 40, 40, 0.5f);
    paint.beginEdit();
    EXPECT_EQ(paint.stamp({{0, 1.0f}}, 1.0f, {0.5f, 0, 0, 0}, 1), 0) << "its own value";
    // Texel 39 is in the top row of tile 1. It goes to 1 and back to 0.5, so the tile was touched
    // but ends with its first values and is left out.
    paint.stamp({{39, 1.0f}}, 1.0f, {1.0f, 0, 0, 0}, 1);
    paint.stamp({{39, 1.0f}}, 1.0f, {0.5f, 0, 0, 0}, 1);
    const TexturePaint::Edit edit = paint.takeEdit();
    EXPECT_TRUE(edit.tiles.empty());
    // Clears what the stamps marked, so that the check after applyEdit sees only what applyEdit
    // marks.
    paint.takeDirty();
    paint.applyEdit(edit, true);
    EXPECT_TRUE(paint.dirty().empty());

    // Without a recording, takeEdit still describes the image but lists no tiles.
    const TexturePaint::Edit idle = paint.takeEdit();
    EXPECT_EQ(idle.width, 40);
    EXPECT_EQ(idle.channels, 1);
    EXPECT_TRUE(idle.tiles.empty());
}

TEST(TexturePaintEdit, RefusesEditsThatDoNotFitBeforeWriting) {
    const auto grid = testkit::gridScalp(1, 1);
    TexturePaint gray(*grid, 40, 40, 0.0f);
    gray.beginEdit();
    gray.stamp(everyTexel(gray, 1.0f), 1.0f, {1, 0, 0, 0}, 1);
    TexturePaint::Edit edit = gray.takeEdit();
    ASSERT_EQ(edit.tiles.size(), 4u);

    // The size is the same 40 x 40; only the channel count tells the two images apart.
    TexturePaint colour(*grid, 40, 40, std::array<float, 4>{0, 0, 0, 1});
    EXPECT_EQ(testkit::thrownMessage<std::invalid_argument>([&] { colour.applyEdit(edit, true); }),
              "TexturePaint::applyEdit: the edit is of another image");

    // Short in its last tile: nothing at all is written.
    gray.applyEdit(edit, false);
    // After the undo the pixels are 0 while the edit's after values are 1, so a redo that wrote
    // even its first tile before failing would show up here.
    const std::vector<float> before = gray.pixels();
    edit.after.pop_back();
    EXPECT_EQ(testkit::thrownMessage<std::invalid_argument>([&] { gray.applyEdit(edit, true); }),
              "TexturePaint::applyEdit: the edit's values are short");
    EXPECT_EQ(gray.pixels(), before);

    // Puts the length right again, leaving the tile number as the only fault. Tiles 0 to 3 exist,
    // so 4 is the first one outside.
    edit.after.push_back(1.0f);
    edit.tiles.back() = 4;
    EXPECT_THROW(gray.applyEdit(edit, true), std::invalid_argument) << "a tile outside";
}

} // namespace
} // namespace velloran
