/*
 * Runs the kernels that turn finished strands into what is drawn, and compares the results with
 * CPU references. They produce the strand of each point, a frame of normal, tangent and side, a
 * texture with two texels per point, and the compacted points of shown strands. Where a kernel
 * exists by strand and by point, the strand version is held against the CPU and the point version
 * against the strand version. Outputs are reserved or bound before a dispatch and read back after
 * it.
 */
#include "kernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "gpu/LookTargets.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace velloran::gpu {
namespace {

using test::KernelTest;

using Words = std::array<uint32_t, 3>;

// Leaning root normals, except the upright strand's, which its points follow exactly.
std::vector<Vec3f> leaningNormals(uint64_t count) {
    // The tilt has the same size for all strands, 0.4 sideways to 1 up or about 22 degrees, while
    // its direction turns by one radian from strand to strand. A kernel that took another strand's
    // normal would therefore be noticed.
    std::vector<Vec3f> normals(count);
    for (uint64_t s = 0; s < count; ++s) {
        const auto fs = static_cast<float>(s);
        normals[s] = normalized(Vec3f{0.4f * std::sin(fs), 1.0f, 0.4f * std::cos(fs)});
    }
    // Set after the loop, which would otherwise leave it leaning; count must be greater than
    // test::fixture::upright.
    normals[test::fixture::upright] = {0.0f, 1.0f, 0.0f};
    return normals;
}

std::vector<uint32_t> everyWord(uint64_t count, uint32_t word) {
    return std::vector<uint32_t>(count, word);
}

class OutputKernels : public KernelTest {
protected:
    // Runs Lines or LinesPoints into the full-size frame slots.
    std::array<std::vector<Vec3f>, 3> lines(int kernel) {
        // Relies on the three frame slots having consecutive numbers. The variable does not hide
        // the namespace here: before :: the compiler looks up just namespaces and types.
        for (int slot = slot::fullNormals; slot <= slot::fullSides; ++slot)
            engine->reserveBuffer(slot, 12 * engine->pointCount);
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::fullNormals;
        bindings.out2 = slot::fullTangents;
        bindings.out3 = slot::fullSides;
        run(kernel, nodeBlock(), bindings);
        return {readPoints(slot::fullNormals), readPoints(slot::fullTangents),
                readPoints(slot::fullSides)};
    }
    // Runs PointsTexture or PointsTexturePoints into a texture of that width, with the
    // uploaded widths.
    std::unique_ptr<test::TestTexture> texture(int kernel, int width) {
        // Rounds two texels per point up to whole rows and adds one more, so that the texel after
        // the last point exists even when the rows are exactly full. With 512 points and width
        // 1024 that is 1 + 1 rows, and texel 1024 is at column 0 of row 1.
        const int rows = static_cast<int>((2 * engine->pointCount + width - 1) / width) + 1;
        auto made = std::make_unique<test::TestTexture>(width, rows);
        LookTargets targets;
        targets.pointTexture = made->handle();
        targets.textureWidth = width;
        engine->bindTargets(targets, false, 12 * engine->pointCount, 0);
        LookBlock block = nodeBlock();
        // The kernel needs the width in the block as well, to turn a texel number into column and
        // row.
        block.flag[0] = static_cast<uint32_t>(width);
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.aux0 = slot::widths;
        bindings.image = 1;
        run(kernel, block, bindings);
        // Fetches the pixels while the engine still has them bound; the texel calls in the tests
        // use this copy.
        made->read();
        return made;
    }
};

// Expands strand offsets into one strand index per point: offsets 0, 3, 3, 5 would give 0, 0, 0,
// 2, 2, the empty strand 1 appearing nowhere.
TEST_F(OutputKernels, PointStrandsTellEveryPointItsStrand) {
    engine->reserveBuffer(slot::scratch0, 4 * engine->pointCount);
    LookBindings bindings;
    bindings.out = slot::scratch0;
    run(kernel::PointStrands, nodeBlock(), bindings);
    const std::vector<uint32_t> made = readWords(slot::scratch0, engine->pointCount);
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        for (uint64_t p = strands->offsets.get()[s]; p < strands->offsets.get()[s + 1]; ++p)
            EXPECT_EQ(made[p], s) << "point " << p;
    }
}

TEST_F(OutputKernels, LinesGiveEveryPointItsFrame) {
    const std::vector<Vec3f> normals = leaningNormals(strands->strandCount());
    useStrands(strands, {}, normals);
    const auto [normal, tangent, side] = lines(kernel::Lines);

    std::vector<Vec3f> cpuNormal, cpuTangent, cpuSide;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const uint64_t n = strands->strandPointCount(s);
        for (uint64_t k = 0; k < n; ++k) {
            // The reference is computed point by point in strand order, which is also the order of
            // the GPU arrays, so the vectors line up by index.
            const test::LineFrame f = test::lineFrame(strands->strandPoints(s), n, k, normals[s]);
            cpuNormal.push_back(f.normal);
            cpuTangent.push_back(f.tangent);
            cpuSide.push_back(f.side);
        }
    }
    test::expectPointsNear(*strands, normal, cpuNormal, "normals");
    test::expectPointsNear(*strands, tangent, cpuTangent, "tangents");
    test::expectPointsNear(*strands, side, cpuSide, "sides");

    const uint64_t single = strands->offsets.get()[test::fixture::onePoint];
    // Compares bits, not values: the normal must be copied as it is, without being normalised
    // again or rounded.
    EXPECT_EQ(std::bit_cast<Words>(tangent[single]),
              std::bit_cast<Words>(normals[test::fixture::onePoint]))
        << "a one-point strand's tangent is its root normal";
    const uint64_t two = strands->offsets.get()[test::fixture::twoPoints];
    EXPECT_EQ(std::bit_cast<Words>(tangent[two]), std::bit_cast<Words>(tangent[two + 1]))
        << "one segment gives both points its direction";
    // Along its root normal, the upright strand's side comes from anyPerpendicular.
    const uint64_t up = strands->offsets.get()[test::fixture::upright];
    // Any perpendicular would do for such a strand, so the test asks for its properties, unit
    // length and a right angle to the tangent, besides the match with the reference above.
    for (uint64_t p = up; p < up + strands->strandPointCount(test::fixture::upright); ++p) {
        EXPECT_NEAR(length(side[p]), 1.0f, 1e-6f) << p;
        EXPECT_NEAR(dot(side[p], tangent[p]), 0.0f, 1e-6f) << p;
    }
}

TEST_F(OutputKernels, LinesPointsGiveTheFramesOfLines) {
    const std::vector<Vec3f> normals = leaningNormals(strands->strandCount());
    useStrands(strands, {}, normals);
    const auto byStrand = lines(kernel::Lines);
    const auto byPoint = lines(kernel::LinesPoints);
    for (int k = 0; k < 3; ++k)
        test::expectPointsEqual(*strands, byPoint[k], byStrand[k],
                                "mixed counts, array " + std::to_string(k));

    // With one count for all, the point strands are never read: garbage there changes nothing.
    useStrands(optest::wavyStrands(40, 9));
    // Sized by the strands just set, whose count the engine now holds. If the kernel did use these
    // words as strand indices, they would point far outside the 40 strands.
    uploadWords(slot::pointStrands, everyWord(engine->pointCount, 0xfffffff0u));
    const auto uniformByStrand = lines(kernel::Lines);
    const auto uniformByPoint = lines(kernel::LinesPoints);
    for (int k = 0; k < 3; ++k)
        test::expectPointsEqual(*strands, uniformByPoint[k], uniformByStrand[k],
                                "one count, array " + std::to_string(k));
}

TEST_F(OutputKernels, PointTexturesHoldTwoTexelsPerPointRowByRow) {
    const std::vector<float>& widths = strands->widths.get();
    // With 1024 columns the two texels of a point share a row. 37 is odd, so they can part: point
    // 18 has its position at texel 36, the end of row 0, and its tangent at texel 37, the start of
    // row 1.
    for (const int width : {1024, 37}) {
        const auto byStrand = texture(kernel::PointsTexture, width);
        const auto byPoint = texture(kernel::PointsTexturePoints, width);
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            const uint64_t n = strands->strandPointCount(s);
            const Vec3f* points = strands->strandPoints(s);
            for (uint64_t k = 0; k < n; ++k) {
                const uint64_t p = strands->offsets.get()[s] + k;
                const Vec3f tangent = test::texelTangent(points, n, k);
                const int first = static_cast<int>(2 * p);
                const auto position = byStrand->texel(first % width, first / width);
                const auto along = byStrand->texel((first + 1) % width, (first + 1) / width);
                const std::array<float, 4> expected = {points[k].x, points[k].y, points[k].z,
                                                       static_cast<float>(s)};
                // Position and strand index are plain copies and must match exactly. The tangent
                // is computed, hence its tolerance, while the width beside it is again a copy.
                EXPECT_EQ(position, expected)
                    << "width " << width << " strand " << s << " point " << k;
                EXPECT_NEAR(along[0], tangent.x, 1e-6f) << width << " " << s << " " << k;
                EXPECT_NEAR(along[1], tangent.y, 1e-6f) << width << " " << s << " " << k;
                EXPECT_NEAR(along[2], tangent.z, 1e-6f) << width << " " << s << " " << k;
                EXPECT_EQ(along[3], widths[p]) << width << " " << s << " " << k;
                EXPECT_EQ(byPoint->texel(first % width, first / width), position);
                EXPECT_EQ(byPoint->texel((first + 1) % width, (first + 1) / width), along);
            }
        }
        // Past the last point's texels nothing is written.
        const auto past = static_cast<int>(2 * engine->pointCount);
        // The texture's initial -1 must survive there, which would reveal a kernel that rounds its
        // work up to a full group and writes the surplus.
        EXPECT_EQ(byStrand->texel(past % width, past / width),
                  (std::array<float, 4>{-1, -1, -1, -1}));
        // The checks below use fixed columns and rows that hold for width 1024 alone. Point 600
        // starts at texel 1200 = 1024 + 176, so row 1, column 176, with its tangent and width at
        // column 177.
        if (width != 1024)
            continue;
        const uint64_t single = strands->offsets.get()[test::fixture::onePoint];
        EXPECT_EQ(byStrand->texel(static_cast<int>(2 * single + 1), 0),
                  (std::array<float, 4>{0, 1, 0, widths[single]}));
        const Vec3f point600 = strands->points.get()[600];
        const auto at176 = byStrand->texel(176, 1);
        EXPECT_EQ(at176[0], point600.x);
        EXPECT_EQ(at176[1], point600.y);
        EXPECT_EQ(at176[2], point600.z);
        EXPECT_EQ(byStrand->texel(177, 1)[3], widths[600]);
    }
}

TEST_F(OutputKernels, GatherCompactsTheShownPoints) {
    std::vector<uint32_t> shown;
    // Shows the strands with odd numbers, so the list has gaps and target index and source index
    // differ from the first point on, provided strand 0 has points.
    for (uint64_t s = 1; s < strands->strandCount(); s += 2) {
        for (uint64_t p = strands->offsets.get()[s]; p < strands->offsets.get()[s + 1]; ++p)
            shown.push_back(static_cast<uint32_t>(p));
    }
    const uint64_t t = shown.size();
    // Moving the strands once and twice gives three different sources, so an output filled from
    // the wrong one does not match.
    const auto moved = test::movedStrands(*strands);
    const auto movedAgain = test::movedStrands(*moved);
    uploadWords(slot::shownPoints, shown);
    uploadPoints(slot::fullPositions, *strands);
    uploadPoints(slot::fullNormals, *moved);
    uploadPoints(slot::fullTangents, *movedAgain);
    const std::vector<Vec3f>* sources[] = {&strands->points.get(), &moved->points.get(),
                                           &movedAgain->points.get()};
    const int outputs[] = {slot::scratch0, slot::scratch1, slot::scratch2};
    for (const uint32_t all : {1u, 0u}) {
        // Refilled on both passes; otherwise the second would find the first pass's results in the
        // outputs it must leave alone.
        for (const int slot : outputs)
            uploadWords(slot, everyWord(3 * t, 0x7fbad000u));
        LookBlock block = nodeBlock();
        // The kernel runs over the target points, so the block carries the number shown instead of
        // the engine's full count.
        block.pointCount = static_cast<uint32_t>(t);
        block.flag[0] = all;
        LookBindings bindings;
        bindings.in = slot::fullPositions;
        bindings.out = outputs[0];
        bindings.out2 = outputs[1];
        bindings.out3 = outputs[2];
        bindings.aux0 = slot::shownPoints;
        bindings.aux1 = slot::fullNormals;
        bindings.aux2 = slot::fullTangents;
        run(kernel::Gather, block, bindings);
        for (int k = 0; k < 3; ++k) {
            const std::vector<uint32_t> made = readWords(outputs[k], 3 * t);
            // With the flag at 0 just the positions are gathered, and the other two outputs must
            // still hold the filler. Target point p takes its words from source point shown[p].
            const bool written = k == 0 || all != 0;
            for (uint64_t p = 0; p < t; ++p) {
                const Vec3f& from = (*sources[k])[shown[p]];
                const auto words = std::bit_cast<Words>(from);
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(made[3 * p + c], written ? words[c] : 0x7fbad000u)
                        << "gFlag.x " << all << " array " << k << " target point " << p;
            }
        }
    }
}

} // namespace
} // namespace velloran::gpu
