/*
 * Follows a paint's changes into an RGBA byte preview stored bottom row first. Each update
 * converts the paint's dirty rectangle plus a margin, empties it, and raises the version only if
 * something was converted. changedSince joins the recorded rectangles after a given version, and
 * falls back to the whole image when the version or identity no longer fits. Rectangles exclude
 * their right and bottom ends.
 */
#include "images/TexturePreview.h"

#include "images/TexturePaint.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using View = TexturePreview::View;

TEST(TexturePreview, ConvertsOnlyWhatChangedWithTheGutterMargin) {
    const auto grid = testkit::gridScalp(4, 4);
    TexturePaint paint(*grid, 64, 64, 0.0f);
    TexturePreview preview;
    EXPECT_EQ(preview.update(paint, View{}), (TexelRect{0, 0, 64, 64}));
    EXPECT_EQ(preview.version(), 1u);
    EXPECT_EQ(preview.update(paint, View{}), TexelRect{});
    EXPECT_EQ(preview.version(), 1u) << "nothing converted";

    paint.stamp({{32 * 64 + 30, 1.0f}}, 1.0f, {1, 0, 0, 0}, 1);
    // The margin is 8 texels on each side of column 30, row 32: 30 - 8 = 22 up to 30 + 8 + 1 = 39,
    // and likewise 24 to 41.
    EXPECT_EQ(preview.update(paint, View{}), (TexelRect{22, 24, 39, 41})) << "17 x 17";
    // Image row 32 is preview row 31 from the bottom.
    EXPECT_EQ(preview.rgba()[(31 * 64 + 30) * 4], 255);
    EXPECT_EQ(preview.rgba()[(31 * 64 + 30) * 4 + 3], 255);

    paint.stamp({{1 * 64 + 1, 1.0f}}, 1.0f, {1, 0, 0, 0}, 1);
    // Texel (1, 1) would start at -7, which is cut to 0, and ends at 1 + 8 + 1 = 10.
    EXPECT_EQ(preview.update(paint, View{}), (TexelRect{0, 0, 10, 10})) << "clipped";
    EXPECT_TRUE(paint.dirty().empty());
}

TEST(TexturePreview, TellsWhatChangedSinceAVersion) {
    const auto grid = testkit::gridScalp(4, 4);
    TexturePaint paint(*grid, 64, 64, std::array<float, 4>{0, 0, 0, 1});
    TexturePreview preview;
    preview.update(paint, View{4, -1, true});
    const uint64_t identity = preview.identity();
    const uint64_t first = preview.version();
    paint.stamp({{20 * 64 + 20, 1.0f}}, 1.0f, {1, 1, 1, 1}, 15);
    preview.update(paint, View{4, -1, true});
    EXPECT_EQ(preview.changedSince(first, identity), (TexelRect{12, 12, 29, 29}));
    EXPECT_EQ(preview.changedSince(preview.version(), identity), TexelRect{});
    // A version that has not been reached yet cannot be answered from the history, so everything
    // counts as changed.
    EXPECT_EQ(preview.changedSince(preview.version() + 1, identity), (TexelRect{0, 0, 64, 64}));

    for (int i = 0; i < 65; ++i) {
        // Red alternates between 1 and 0, starting with 1 on a black texel. Repeating a value
        // would change nothing, convert nothing and add no history entry.
        paint.stamp({{0, 1.0f}}, 1.0f, {static_cast<float>((i + 1) % 2), 0, 0, 1}, 1);
        preview.update(paint, View{4, -1, true});
    }
    EXPECT_EQ(preview.history().size(), 64u);
    // 66 updates have followed this version but only 64 are kept, so the rectangles can no longer
    // be joined without a gap.
    EXPECT_EQ(preview.changedSince(first, identity), (TexelRect{0, 0, 64, 64})) << "too old";

    preview.update(paint, View{4, 1, true});
    EXPECT_NE(preview.identity(), identity);
    // Only one version back, yet the old identity rules out a partial answer: the pixels were
    // converted for another view.
    EXPECT_EQ(preview.changedSince(preview.version() - 1, identity), (TexelRect{0, 0, 64, 64}));
}

TEST(previewPixels, FollowsTheViewRulesBottomRowFirst) {
    // Two rows of one texel: the top (0) and bottom (1).
    const std::vector<uint8_t> colour{10, 20, 30, 40, 50, 60, 70, 80};
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t channels;
        View view;
        std::vector<uint8_t> expected; // bottom row first
    } cases[] = {
        {"colour, all channels", colour, 4, {4, -1, false}, {50, 60, 70, 255, 10, 20, 30, 255}},
        {"colour, channel 1", colour, 4, {4, 1, true}, {60, 60, 60, 255, 20, 20, 20, 255}},
        {"plain with alpha", colour, 4, {1, 3, true}, {50, 60, 70, 80, 10, 20, 30, 40}},
        {"plain without alpha", colour, 4, {1, -1, false}, {50, 60, 70, 255, 10, 20, 30, 255}},
        {"gray through channel 2", {7, 9}, 1, {4, 2, true}, {9, 9, 9, 255, 7, 7, 7, 255}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(8, 0);
        previewPixels(c.bytes, 1, 2, c.channels, c.view, {0, 0, 1, 2}, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

} // namespace
} // namespace velloran
