// Strand coverage measured on the GPU: one white strand line along each row of a 256-row
// target, its width turned into coverage, blended, discarded or masked.
#include "renderFixtures.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace velloran::app {
namespace {

// Used for the width too, so the image is square and each pixel row belongs to one strand.
constexpr int rows = 256;
const QSize targetSize(rows, rows);

// Row r holds strand r from x = -1.1 to 1.1 (past both edges, so every pixel of the row is
// drawn), u from 0 to 1, its width given by the row.
TestDraw strandRows(DrawKind kind, const std::function<float(int)>& widthOfRow,
                    const ViewportBlock& block) {
    std::vector<float> positions;
    std::vector<float> uv;
    for (int r = 0; r < rows; ++r) {
        // The line runs through the pixel centres of its row: row 0 gives 0.5 / 256 * 2 - 1 =
        // -0.998, row 255 gives 0.998. On a row's edge, rounding could move it to the neighbouring
        // row.
        const float y = (float(r) + 0.5f) / float(rows) * 2.0f - 1.0f;
        positions.insert(positions.end(), {-1.1f, y, 0.0f, 1.1f, y, 0.0f});
        const float width = widthOfRow(r);
        // Strand r takes u from 2r to 2r + 1, so row 3 has 6 to 7 and no two strands share a
        // range. Both ends carry the same width, which keeps it constant along the line.
        uv.insert(uv.end(), {2.0f * float(r), width, 2.0f * float(r) + 1.0f, width});
    }
    TestDraw draw = solidDraw(kind, positions, {1, 1, 1, 1});
    draw.streams.back() = uv; // uv is the last stream of every coverage kind
    // The whole block is replaced by the caller's, so the colour solidDraw put there is saved
    // first and restored after.
    const std::array<float, 4> color = draw.block.color;
    draw.block = block;
    draw.block.color = color;
    // The default block has 0 as the last light value. Setting 1, as solidDraw does, keeps
    // LitLines at full ambient light, so that only coverage changes the result.
    draw.block.light = {0, 0, 1, 1};
    return draw;
}

ViewportBlock coverageBlock(float pixelScale, std::array<float, 4> lines) {
    ViewportBlock block;
    // The two 1s are placeholders: drawFrame writes the target's size over them, and the sample
    // count over lines[1]. Only pixelScale and the other three line values reach the shader as
    // given.
    block.viewport = {1, 1, pixelScale, 1};
    block.lines = lines;
    return block;
}

// The target is cleared to transparent, so undrawn pixels add 0 and the mean is the covered share
// of the image. A null image gives 0 / 0, a NaN that fails the comparisons made on it.
double meanAlpha(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).alphaF();
    return sum / (image.width() * image.height());
}

QString caseName(const char* what, const QString& backend, DrawKind kind) {
    return QStringLiteral("coverage_%1_%2_kind%3").arg(QLatin1String(what), backend).arg(int(kind));
}

class LineCoverageGl : public ::testing::TestWithParam<std::tuple<std::string, DrawKind>> {
protected:
    void SetUp() override {
        test_ = makeTestRhi(backend());
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // QRhi without a check of their own.
        ASSERT_NE(test_.rhi, nullptr) << "no " << std::get<0>(GetParam()) << " QRhi";
    }
    QString backend() const { return QString::fromStdString(std::get<0>(GetParam())); }
    DrawKind kind() const { return std::get<1>(GetParam()); }
    QImage draw(int samples, const std::vector<TestDraw>& draws) {
        return drawFrame(test_.rhi.get(), targetSize, samples, draws);
    }

    TestRhi test_;
};

TEST_P(LineCoverageGl, TheMeanOpacityIsTheCoverage) {
    const auto every = [](float width) { return [width](int) { return width; }; };
    // The expected means follow 1 - (1 - width)^n. Width 0.2 at density 0.5 gives 1 - 0.8^2 =
    // 0.36, and at a scale of 4 it gives 1 - 0.8^4 = 0.5904. A width of -1 or a pixelScale of 0
    // leaves the strand fully opaque.
    const struct {
        const char* what;
        float width;
        float pixelScale;
        std::array<float, 4> lines;
        double expected;
        bool opaqueOrNothing; // every fragment kept is opaque
    } cases[] = {
        {"0.2", 0.2f, 1, {1, 1, 0, 0}, 0.2, false},
        {"0.2_density_0.5", 0.2f, 1, {0.5f, 1, 0, 0}, 0.36, false},
        {"0.2_lod_scale_4", 0.2f, 1, {1, 1, 4, 0}, 0.5904, true},
        {"no_width", -1.0f, 1, {1, 1, 0, 0}, 1.0, true},
        {"coverage_off", 0.2f, 0, {1, 1, 0, 0}, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image =
            draw(1, {strandRows(kind(), every(c.width), coverageBlock(c.pixelScale, c.lines))});
        ASSERT_EQ(image.size(), targetSize);
        saveScreenshot(image, caseName(c.what, backend(), kind()));
        EXPECT_NEAR(meanAlpha(image), c.expected, 0.02);
        if (c.opaqueOrNothing) {
            // Counts the partly transparent pixels. With the scale of 4 the mean of 0.5904 must
            // therefore come from about 59% of the pixels being opaque and the rest empty, not
            // from an even blend.
            int other = 0;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < rows; ++x) {
                    const int alpha = image.pixelColor(x, y).alpha();
                    other += alpha != 0 && alpha != 255;
                }
            EXPECT_EQ(other, 0);
        }
    }
}

TEST_P(LineCoverageGl, OpaqueThenTranslucentPassesDrawTheSingleImage) {
    // Widths whose strands are kept opaque (0.05, -1), blended (0.5) or both (0.2).
    const auto mixed = [](int r) {
        // The four widths repeat down the image, so each has 64 of the 256 rows.
        const float widths[] = {0.05f, 0.2f, 0.5f, -1.0f};
        return widths[r % 4];
    };
    // The selector lands in lines[3]: 0 draws everything, 1 the opaque fragments, 2 the blended
    // ones. The flag beside it picks the matching pipeline, and the draws go into one pass in list
    // order.
    const auto passes = [&](std::initializer_list<std::pair<float, bool>> selectors) {
        std::vector<TestDraw> draws;
        for (const auto& [selector, translucent] : selectors) {
            draws.push_back(strandRows(kind(), mixed, coverageBlock(1, {1, 1, 0, selector})));
            draws.back().translucent = translucent;
        }
        return draw(1, draws);
    };
    const QImage single = passes({{0.0f, false}});
    const QImage opaque = passes({{1.0f, false}});
    const QImage translucent = passes({{2.0f, true}});
    const QImage both = passes({{1.0f, false}, {2.0f, true}});
    // Two null images compare equal, so without this check a failed draw would pass the comparison
    // below.
    ASSERT_FALSE(single.isNull());
    EXPECT_TRUE(both == single);
    // Each pass draws part of it, the opaque one only opaque fragments.
    EXPECT_GT(meanAlpha(opaque), 0.1);
    // The rows of width 0.5 alone should give about 0.5 / 4 = 0.125, well above this bound. In the
    // opaque pass the rows of width -1 alone give 0.25.
    EXPECT_GT(meanAlpha(translucent), 0.05);
    EXPECT_FALSE(opaque == single);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rows; ++x) {
            const int alpha = opaque.pixelColor(x, y).alpha();
            ASSERT_TRUE(alpha == 0 || alpha == 255) << x << ", " << y << ": " << alpha;
        }
}

TEST_P(LineCoverageGl, FourSamplesTurnOnThatShareOfEachPixel) {
    const auto every = [](float width) { return [width](int) { return width; }; };
    // Half of four samples is exactly two, so each pixel resolves to 2 / 4 * 255 = 127.5, which
    // may round to 127 or 128. Hence the tolerance of 1.
    const QImage half = draw(4, {strandRows(kind(), every(0.5f), coverageBlock(1, {1, 1, 0, 0}))});
    ASSERT_EQ(half.size(), targetSize);
    saveScreenshot(half, caseName("0.5_4_samples", backend(), kind()));
    int wrong = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rows; ++x)
            wrong += std::abs(half.pixelColor(x, y).alpha() - 128) > 1;
    EXPECT_EQ(wrong, 0) << "pixels not at half opacity";

    // 0.3 * 4 = 1.2 samples, which no pixel can have. Pixels must get one sample or two, and about
    // a fifth of them two: 0.8 * 0.25 + 0.2 * 0.5 = 0.3.
    const QImage some = draw(4, {strandRows(kind(), every(0.3f), coverageBlock(1, {1, 1, 0, 0}))});
    ASSERT_EQ(some.size(), targetSize);
    saveScreenshot(some, caseName("0.3_4_samples", backend(), kind()));
    int quarters = 0;
    int halves = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rows; ++x) {
            const int alpha = some.pixelColor(x, y).alpha();
            quarters += std::abs(alpha - 64) <= 1;
            halves += std::abs(alpha - 128) <= 1;
        }
    // The bands 63 to 65 and 127 to 129 do not overlap, so this sum reaches the pixel count only
    // if each pixel lies in one of them.
    EXPECT_EQ(quarters + halves, rows * rows) << "pixels neither a quarter nor half covered";
    EXPECT_GT(halves, 0);
    EXPECT_NEAR(meanAlpha(some), 0.3, 0.03);
}

// Two back ends by three kinds make six runs of each test. The names are put together from
// letters, digits and underscores because googletest accepts no other characters in them.
INSTANTIATE_TEST_SUITE_P(
    BackEnds, LineCoverageGl,
    ::testing::Combine(::testing::ValuesIn(testBackends),
                       ::testing::Values(DrawKind::Strands, DrawKind::ColoredStrands,
                                         DrawKind::LitLines)),
    [](const ::testing::TestParamInfo<std::tuple<std::string, DrawKind>>& info) {
        return std::get<0>(info.param) + "_kind" + std::to_string(int(std::get<1>(info.param)));
    });

} // namespace
} // namespace velloran::app
