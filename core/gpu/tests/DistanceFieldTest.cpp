/*
 * Runs the clearance lookup on the GPU through a probe kernel and checks when it answers from the
 * distance table's cell corners and when it falls back to the mesh triangles. The fixture builds a
 * clearance over a flat plane and copies its table; each test edits words of that copy, and every
 * probe uploads it afresh before dispatching and reading back. Corner normals are tilted while the
 * real triangles stay flat, so a sideways push shows that the corners answered. Tests that try
 * several edits must restore the words between cases.
 */
#include "GLTestSupport.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookBlock.h"
#include "gpu/LookSlots.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/distanceFieldEncoding.h"
#include "operators/interpolate/InterpolateGpuHooks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

namespace velloran::gpu {
namespace {

using test::GLTest;

// As a brick or block index in the table, this marks a part that stores nothing.
constexpr uint32_t none = 0xFFFFFFFFu;
const float infinity = std::numeric_limits<float>::infinity();

// The words of a bandCells table, and the corners of a point's cell found through its regions
// and bricks as the kernels find them.
struct Table {
    // A copy of the clearance's table, so edits here leave the shared, const original alone.
    std::vector<uint32_t> words;

    uint32_t at(std::size_t w) const { return words[w]; }
    float number(std::size_t w) const { return std::bit_cast<float>(words[w]); }

    // The word index of corner k (x = bit 0, y = bit 1, z = bit 2) of p's cell; none when the
    // cell has no corner data.
    uint32_t corner(const Vec3f& p, int k) const {
        // Word 19 is the inverse of the cell size in word 6. The half subtracted puts corners at
        // half-cell positions: a coordinate of 40.55 cells becomes 40.05, which is cell 40, a
        // twentieth of the way from its first corner.
        const float inverse = number(19);
        const float g[3] = {p.x * inverse - 0.5f, p.y * inverse - 0.5f, p.z * inverse - 0.5f};
        // Words 3 to 5 hold the table's origin as signed counts of 16-cell regions. Nothing here
        // checks bounds, so p must lie inside the table; a point before the origin would wrap to a
        // huge unsigned index.
        uint32_t cell[3];
        for (int a = 0; a < 3; ++a)
            cell[a] = static_cast<uint32_t>(int32_t(std::floor(g[a])) -
                                            16 * std::bit_cast<int32_t>(at(3 + a)));
        // Words 0 and 1 are the region counts along x and y. Cell (21, 2, 35), for example, lies
        // in region (1, 0, 2).
        const uint32_t region = cell[0] / 16 + at(0) * (cell[1] / 16 + at(1) * (cell[2] / 16));
        // Region records start at the word index held in word 10 and take four words each, the
        // last being the first brick.
        const uint32_t firstBrick = at(at(10) + 4 * region + 3);
        if (firstBrick == none)
            return none;
        // A region is 4 by 4 by 4 bricks of 4 cells a side. For cell (21, 2, 35) the brick
        // coordinates are (1, 0, 0), so the brick is firstBrick + 1.
        const uint32_t brick =
            firstBrick + (cell[0] / 4) % 4 + 4 * ((cell[1] / 4) % 4) + 16 * ((cell[2] / 4) % 4);
        const uint32_t block = at(at(11) + 4 * brick + 3);
        if (block == none)
            return none;
        // A block stores 5 corners a side for its 4 cells, so a cell at the far face still finds
        // all eight corners in the same block. Cell (21, 2, 35) starts at 1 + 5 * 2 + 25 * 3 = 86.
        const uint32_t first = cell[0] % 4 + 5 * (cell[1] % 4) + 25 * (cell[2] % 4);
        const uint32_t offset = (k & 1) + 5 * ((k >> 1) & 1) + 25 * ((k >> 2) & 1);
        // 125 corners of two words each make the 250 words of a block.
        return at(12) + 250 * block + 2 * (first + offset);
    }

    // Corner words: low 16 bits the height in quanta (word 8), high 16 the distance as a half;
    // the next word the octahedral normal.
    void setHeight(uint32_t w, float height) {
        // Infinity cannot be scaled to quanta, so it has a code of its own.
        const int16_t q = std::isinf(height)
                              ? velloran::detail::kSignedInfinity
                              : velloran::detail::quantizeSignedDistance(height, number(8));
        // The cast to 16 unsigned bits comes before widening: a q of -1 must become 0xFFFF, since
        // sign extension to 0xFFFFFFFF would overwrite the distance in the upper half.
        words[w] = (words[w] & 0xFFFF0000u) | static_cast<uint16_t>(q);
    }
    float height(uint32_t w) const {
        return velloran::detail::sampleSignedDistance(words[w], number(8));
    }
    void setDistance(uint32_t w, float distance) {
        words[w] = (words[w] & 0xFFFFu) | uint32_t(velloran::detail::halfRoundedUp(distance)) << 16;
    }
    // Here w is the corner's first word, as corner() returns it; the normal goes into the word
    // after it.
    void setNormal(uint32_t w, const Vec3f& n) {
        const auto uv = velloran::detail::encodeOctahedral(n);
        words[w + 1] =
            uint32_t(static_cast<uint16_t>(uv[0])) | uint32_t(static_cast<uint16_t>(uv[1])) << 16;
    }
};

// The probe's result for one point: moved is 1 when the point was pushed and 0 when it was left,
// and the two lows are the height and distance the lookup reports.
struct Answer {
    Vec3f delta;
    float moved;
    float heightLow;
    float distanceLow;
};

class DistanceField : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked before going on.
        if (HasFatalFailure())
            return;
        engine = test::probeEngine("DistanceFieldProbe");
        ASSERT_TRUE(engine);
        std::string reason;
        clearance = interpolateGpuClearance(ParamSet(), brushtest::flatPlane(), reason);
        ASSERT_TRUE(clearance) << reason;
        table.words = *clearance->bandCells;
    }
    void TearDown() override {
        // The engine goes first, while the base fixture's GL state is still up.
        engine.reset();
        GLTest::TearDown();
    }

    // Runs the probe's lookup `mode` over items of four words, eight back per item.
    std::vector<uint32_t> probe(uint32_t mode, const std::vector<uint32_t>& items,
                                const LookBlock& given = {}) {
        LookBlock block = given;
        const uint64_t count = items.size() / 4;
        block.pointCount = static_cast<uint32_t>(count);
        block.flag[0] = mode;
        block.dispatch[0] = 1024;
        engine->uploadConstants(&block, 1, sizeof block);
        engine->upload(slot::points, items.data(), 4 * items.size(), false);
        // The table is sent on every probe, so edits made to table.words since the last one take
        // effect.
        engine->upload(slot::nodeBuffer(0, 2), table.words.data(), 4 * table.words.size(), false);
        engine->reserveBuffer(slot::scratch0, 32 * count);
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::scratch0;
        bindings.aux2 = slot::nodeBuffer(0, 2);
        // Groups hold 64 items, rounded up: 10 items need one group, 65 need two.
        engine->dispatch(0, 0, bindings, static_cast<uint32_t>((count + 63) / 64), 1);
        const std::vector<uint8_t> bytes = engine->readBuffer(slot::scratch0, 32 * count);
        std::vector<uint32_t> words(8 * count);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        return words;
    }

    // clearancePush of p with the clearance's margin, depth, search radius and (unless told
    // otherwise) side limit.
    Answer push(const Vec3f& p, bool relaxed = true, float side = -1.0f) {
        LookBlock block;
        // A negative side stands for the clearance's own limit, which leaves 0 free to be passed
        // as a real value.
        block.value = {clearance->clearanceMargin, clearance->clearanceReach,
                       clearance->clearanceBand, side < 0.0f ? clearance->sideLimit : side};
        block.flag[1] = relaxed ? 1 : 0;
        const std::vector<uint32_t> out =
            probe(0,
                  {std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                   std::bit_cast<uint32_t>(p.z), 0},
                  block);
        const auto f = [&](int k) { return std::bit_cast<float>(out[k]); };
        return {{f(0), f(1), f(2)}, f(3), f(4), f(5)};
    }

    std::unique_ptr<LookEngine> engine;
    std::shared_ptr<const InterpolateClearance> clearance;
    Table table;
};

// A point 0.0005 above the plane y = 0, below the clearance (about 0.0014), near the first
// corner of its cell along x and z.
Vec3f below(const Table& table) {
    // 40.55 and 35.55 cells become 40.05 and 35.05 after the half-cell shift, so corner 0
    // dominates the interpolation.
    const float cell = table.number(6);
    return {(40.0f + 0.55f) * cell, 0.0005f, (35.0f + 0.55f) * cell};
}

TEST_F(DistanceField, APointOutsideTheTableIsNeverPushed) {
    for (const Vec3f& p : {Vec3f{50.0f, 0.0f, 0.0f}, Vec3f{0.0f, -40.0f, 0.0f},
                           Vec3f{0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}}) {
        const Answer a = push(p);
        EXPECT_EQ(a.moved, 0.0f) << p.x << " " << p.y << " " << p.z;
        // With no table data the answer keeps its widest bounds: no lower limit on the height, and
        // the search radius as the distance.
        EXPECT_EQ(a.heightLow, -infinity);
        EXPECT_EQ(a.distanceLow, clearance->clearanceBand);
    }
}

TEST_F(DistanceField, APointBelowTheClearanceIsPushedUpToIt) {
    const Vec3f p = below(table);
    ASSERT_NE(table.corner(p, 0), none);
    const Answer plain = push(p);
    EXPECT_EQ(plain.moved, 1.0f);
    // The push covers just the missing height, about 0.0014 - 0.0005 = 0.0009.
    EXPECT_NEAR(plain.delta.y, clearance->clearanceMargin - p.y, 1e-6f);
    EXPECT_NEAR(plain.heightLow, p.y, 1e-6f);
}

// Corner normals all tilted 10 degrees toward +x: the corners push the point aside, the
// triangles (normal +y) straight up, so delta.x tells which answered.
void tiltCorners(Table& table, const Vec3f& p, float degrees = 10.0f) {
    // Sine and cosine of the same angle keep the normal at unit length. All eight corners must
    // exist, since corner() returning none would index far outside the words.
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    for (int k = 0; k < 8; ++k)
        table.setNormal(table.corner(p, k), {std::sin(a), std::cos(a), 0.0f});
}

TEST_F(DistanceField, CornersThatCannotTellSendThePointToTheTriangles) {
    const Vec3f p = below(table);
    const float cell = table.number(6);
    struct Case {
        const char* what;
        std::function<void(Table&)> change;
        bool triangles;
    };
    // Finding a corner reads the header, region and brick words, which the setters leave alone, so
    // the index stays right after edits. Corner 1 is corner 0's neighbour along x, and corner 5
    // lies across a face from it, along x and z.
    const auto corner = [&](int k) { return table.corner(p, k); };
    const std::vector<Case> cases = {
        {"tilted corners", [](Table&) {}, false},
        {"a corner at +inf height", [&](Table& t) { t.setHeight(corner(3), infinity); }, true},
        {"an edge neighbour 2 cells higher",
         [&](Table& t) { t.setHeight(corner(1), t.height(corner(0)) + 2.0f * cell); }, true},
        {"an edge neighbour 1.2 cells higher",
         [&](Table& t) { t.setHeight(corner(1), t.height(corner(0)) + 1.2f * cell); }, false},
        {"a face diagonal 2.5 cells higher",
         [&](Table& t) { t.setHeight(corner(5), t.height(corner(0)) + 2.5f * cell); }, true},
        {"a corner without its distance", [&](Table& t) { t.setDistance(corner(6), infinity); },
         true},
    };
    // Each case starts from the untouched table, or the edits would pile up and an earlier case
    // could decide a later one.
    const std::vector<uint32_t> kept = table.words;
    for (const Case& c : cases) {
        table.words = kept;
        tiltCorners(table, p);
        c.change(table);
        const Answer a = push(p);
        EXPECT_EQ(a.moved, 1.0f) << c.what;
        if (c.triangles) {
            // An exact zero is expected because the flat plane's triangle normals have no x part.
            EXPECT_EQ(a.delta.x, 0.0f) << c.what << ": the triangles push straight up";
            EXPECT_NEAR(a.delta.y, clearance->clearanceMargin - p.y, 1e-6f) << c.what;
        } else {
            EXPECT_GT(a.delta.x, 0.0f) << c.what << ": the corners push along their normals";
        }
    }
}

TEST_F(DistanceField, ASideLimitOfZeroNeverLeavesAPointBeside) {
    const Vec3f p = below(table);
    tiltCorners(table, p);
    // The nearest surface 0.05 away aside, far more than twice the height of 0.0005 above it.
    for (int k = 0; k < 8; ++k)
        table.setDistance(table.corner(p, k), 0.05f);
    // The distance of 0.05 is a hundred times the height of 0.0005, so the default side limit
    // takes the surface to be beside the point.
    EXPECT_EQ(push(p).moved, 0.0f) << "beside: left alone";
    const Answer pushed = push(p, true, 0.0f);
    EXPECT_EQ(pushed.moved, 1.0f) << "no side limit: pushed";
    EXPECT_GT(pushed.delta.x, 0.0f);
}

TEST_F(DistanceField, CreasesAreToleratedUpTo25Point8DegreesRelaxedAnd2Point6Strict) {
    const Vec3f p = below(table);
    struct Case {
        float degrees;
        bool relaxed;
        bool corners;
    };
    // The angles bracket each limit closely, and the last case repeats an angle well inside the
    // relaxed limit to show that the strict flag alone sends it to the triangles.
    const Case cases[] = {{25.0f, true, true},
                          {26.5f, true, false},
                          {2.5f, false, true},
                          {2.7f, false, false},
                          {10.0f, false, false}};
    const std::vector<uint32_t> kept = table.words;
    for (const Case& c : cases) {
        table.words = kept;
        // Corner 0's normal +y, the seven others turned by the angle toward +x.
        tiltCorners(table, p, c.degrees);
        // A tilt shared by all corners is no crease, however large; leaving corner 0 upright is
        // what makes the normals disagree by the given angle.
        table.setNormal(table.corner(p, 0), {0.0f, 1.0f, 0.0f});
        const Answer a = push(p, c.relaxed);
        EXPECT_EQ(a.moved, 1.0f) << c.degrees << (c.relaxed ? " relaxed" : " strict");
        if (c.corners)
            EXPECT_GT(a.delta.x, 0.0f)
                << c.degrees << (c.relaxed ? " relaxed" : " strict") << ": the corners answer";
        else
            EXPECT_EQ(a.delta.x, 0.0f) << c.degrees << (c.relaxed ? " relaxed" : " strict")
                                       << ": a crease, the triangles answer";
    }
}

TEST_F(DistanceField, HalvesFrom0x7C00UpReadAsInfinity) {
    // The first five must read as infinity, including 0x8000, which is negative zero in an IEEE
    // half: the rule compares bits, not values. The other five are ordinary, among them the
    // largest finite half and the smallest subnormal.
    const std::vector<uint32_t> halves = {0x7C00, 0x7C01, 0x7FFF, 0x8000, 0xFFFF,
                                          0x7BFF, 0x3C00, 0x0001, 0x0400, 0x0000};
    std::vector<uint32_t> items;
    for (const uint32_t h : halves)
        items.insert(items.end(), {h, 0, 0, 0});
    const std::vector<uint32_t> out = probe(1, items);
    for (std::size_t i = 0; i < halves.size(); ++i) {
        const float expected =
            halves[i] >= 0x7C00 ? infinity : velloran::detail::halfToFloat(uint16_t(halves[i]));
        // Each item gets eight words back, so item i's answer is at 8 * i.
        EXPECT_EQ(std::bit_cast<float>(out[8 * i]), expected) << std::hex << halves[i];
    }
}

} // namespace
} // namespace velloran::gpu
