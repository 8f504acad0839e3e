/*
 * Runs the Centers and Clump kernels and compares their points with the CPU's centerShapes and
 * pullStrand, or with positions that follow from the geometry. One Pull describes a setting for
 * both sides. runClump uploads the centre curves, normals and variation as one table, lets Centers
 * add frames to it where needed, then has Clump pull the strands by their centre index, while
 * cpu() goes through the Clump operator's code. Both read the strands last given to load(), so a
 * test has to load before it builds an assignment or runs anything.
 */
#include "shapingKernelFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "graph/Operator.h"
#include "graph/ScalarField.h"
#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "operators/ProfileTable.h"
#include "operators/clump/CenterShapes.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/pullStrand.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/pointAtArcLength.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <string>

namespace velloran::gpu {
namespace {

using shapingtest::centresTable;
using shapingtest::expectPointsEqual;
using shapingtest::expectPointsNear;
using shapingtest::packRamps;
using shapingtest::pointsOf;

// Marks a strand without a centre in an assignment list.
constexpr uint32_t kNone = 0xffffffffu;

// Clump centres made from guide curves, read alike by the CPU pull and the GPU table.
struct Centres {
    // centers.guides points into this vector, so it must not grow once the pointers are taken. The
    // struct is handed out by shared pointer and not copied, since a copy's pointers would still
    // lead to the first one's guides.
    std::vector<Guide> guides;
    ClumpCenters centers;
};

std::shared_ptr<const Centres> centresOf(const std::vector<std::vector<Vec3f>>& curves,
                                         const std::vector<StrandRoot>& roots) {
    auto made = std::make_shared<Centres>();
    // Takes its full size before the second loop stores addresses of its elements; appending later
    // could move them.
    made->guides.resize(curves.size());
    for (std::size_t c = 0; c < curves.size(); ++c) {
        // Gives the ids 70, 81, 92 and so on. They have to differ because variationOf hashes the
        // id, and equal ids would give two centres the same random values.
        made->guides[c].id = 70 + 11 * c;
        made->guides[c].root = roots[c];
        made->guides[c].points = curves[c];
    }
    ClumpCenters& centers = made->centers;
    for (std::size_t c = 0; c < made->guides.size(); ++c) {
        const Guide& guide = made->guides[c];
        // Brings a curve of any length to the fixed number of axis points that the table needs.
        // Root point and anchor are both the first of them.
        const ClumpAxis axis = resampledAxis(guide.points.data(), guide.points.size());
        centers.guideIndices.push_back(c);
        centers.guides.push_back(&guide);
        centers.rootPoints.push_back(axis[0]);
        centers.anchors.push_back(axis[0]);
        centers.axes.push_back(axis);
    }
    return made;
}

// The bend is a sine along x that is 0 at j = 0, so the curve starts exactly at from. With bend
// 0.05 the next point is pushed by about 0.05 x 0.48 = 0.024. A bend of 0 gives a straight line.
std::vector<Vec3f> curveOf(uint64_t count, Vec3f from, Vec3f step, float bend) {
    std::vector<Vec3f> points;
    for (uint64_t j = 0; j < count; ++j) {
        const auto fj = static_cast<float>(j);
        points.push_back(from + step * fj + Vec3f{bend * std::sin(0.5f * fj), 0.0f, 0.0f});
    }
    return points;
}

// A long bent centre, a short one the strands reach past, one rooted off the plane and one
// of a single point.
std::shared_ptr<const Centres> fourCentres() {
    // Curves and roots pair up by position. The third root has -1 where the others name a
    // triangle, and the last curve has a single point.
    return centresOf({curveOf(12, {-0.5f, 0.0f, -0.4f}, {0.0f, 0.09f, 0.03f}, 0.05f),
                      curveOf(4, {0.1f, 0.0f, 0.0f}, {0.02f, 0.12f, 0.02f}, 0.0f),
                      curveOf(8, {0.4f, 0.0f, 0.2f}, {0.04f, 0.1f, 0.0f}, -0.08f),
                      {{0.0f, 0.0f, 0.3f}}},
                     {{0, 0.3f, 0.2f}, {1, 0.2f, 0.2f}, {-1, 0.0f, 0.0f}, {0, 0.5f, 0.1f}});
}

// Strand s joins centre s % 4; strand 5 joins none.
std::vector<uint32_t> assignmentFor(const StrandSet& strands) {
    // Strands 0 to 4 get centres 0, 1, 2, 3, 0 and strand 6 gets 2. The indices go up to 3, so the
    // table must hold four centres.
    std::vector<uint32_t> centreOf(strands.strandCount());
    for (uint32_t s = 0; s < centreOf.size(); ++s)
        centreOf[s] = s == 5 ? kNone : s % 4;
    return centreOf;
}

// Four floats per centre, drawn from its id and the seed as the Clump inputs draw them.
std::vector<float> variationOf(const ClumpCenters& centers, uint64_t seed) {
    // A different constant goes into the seed for each of the three draws, so one centre's values
    // differ from each other. The order has to match the Clump inputs, and the 0 fills the fourth
    // place.
    std::vector<float> values;
    for (const Guide* guide : centers.guides)
        values.insert(values.end(), {unitFloat(hashCombine(guide->id, seed ^ 0x57e4a)),
                                     unitFloat(hashCombine(guide->id, seed ^ 0x2ad1b)),
                                     unitFloat(hashCombine(guide->id, seed ^ 0xf1a7)), 0.0f});
    return values;
}

// Lays the axes end to end, so point k of centre c lands at kAxisPoints * c + k, the order in
// which the kernels read the table.
std::vector<Vec3f> axisPoints(const ClumpCenters& centers) {
    std::vector<Vec3f> points;
    for (const ClumpAxis& axis : centers.axes)
        points.insert(points.end(), axis.begin(), axis.end());
    return points;
}

Ramp clumpProfile() {
    Ramp ramp;
    // The ramp rises by 0.7 over its first 0.4 and by 0.2 over the rest. The uneven slope makes a
    // point that is looked up at the wrong position get a visibly different weight.
    ramp.keys = {{0.0f, 0.1f}, {0.4f, 0.8f}, {1.0f, 1.0f}};
    return ramp;
}

PullSettings seeded(uint64_t seed) {
    PullSettings settings;
    settings.seed = seed;
    // With the repel radius at 0 a negative strength does nothing, so only the cases that set a
    // radius push strands away.
    settings.repelRadius = 0.0f;
    return settings;
}

// A single description that nodeBlock turns into kernel words and cpuClump into operator
// parameters. A setting added here has to reach both, or the two sides would work out different
// pulls.
struct Pull {
    float strength = 0.7f;
    float volumize = 0.0f;
    PullSettings settings = seeded(41);
    FlattenMode flatten = FlattenMode::surface;
    Vec3f flattenDirection;
    Ramp profile = clumpProfile();
    Ramp volumizeProfile = Ramp(1.0f);
    // Bound to "strength", per strand or per point.
    std::shared_ptr<const FieldValue> strengthField;

    bool flattens() const { return settings.flatness > 0.0f; }
    // Both the CPU's shape request and the flag for the Centers kernel ask this, so the two sides
    // build frames under the same condition.
    bool framed() const { return settings.lockRadius > 0.0f || flattens(); }
};

// Starts from the defaults, so a case spells out only what sets it apart.
Pull with(std::function<void(Pull&)> change) {
    Pull pull;
    change(pull);
    return pull;
}

// What the centres need on the scalp: their normals, and frames when asked.
ShapeRequest onScalp(const ScalpMesh* scalp, bool frames) {
    ShapeRequest request;
    request.scalp = scalp;
    request.frames = frames;
    return request;
}

ShapeRequest shapeRequest(const ScalpMesh& scalp, const Pull& pull) {
    ShapeRequest request;
    request.scalp = &scalp;
    // Flatness implies frames as well, because framed() includes flattens(); flat is never set
    // without them.
    request.frames = pull.framed();
    request.flat = pull.flattens();
    request.flatten = pull.flatten;
    request.flattenDirection = pull.flattenDirection;
    request.seed = pull.settings.seed;
    return request;
}

// The Clump operator's pull of every strand (pullStrand) toward the same centres.
std::vector<Vec3f> cpuClump(const StrandSet& input, const ScalpMesh& scalp,
                            const ClumpCenters& centers, const std::vector<uint32_t>& assignment,
                            const Pull& pull) {
    auto op = optest::makeOperator(
        "Clump", {{"strength", double(pull.strength)}, {"volumize", double(pull.volumize)}});
    // The field has to be in the parameters before the ScalarField below is made from them.
    if (pull.strengthField)
        op->params().setField("strength", pull.strengthField);
    ScalarField strength(op->params(), "strength", &scalp, nullptr);
    strength.validate(input);
    ScalarField volumize(op->params(), "volumize", &scalp, nullptr);
    volumize.validate(input);
    const CenterShapes shapes = centerShapes(centers, shapeRequest(scalp, pull));
    // The result starts as a copy of the input. pullStrand gets the input and the result
    // separately, so it can read the original points while it writes the moved ones.
    StrandSet out(input);
    std::vector<Vec3f>& points = out.mutablePoints();
    const ProfileTable profile(pull.profile, out);
    const ProfileTable volumizeProfile(pull.volumizeProfile, out);
    const std::vector<float> numbers;
    // No baked weights: every point's pull is worked out on its own, as the kernels do.
    const std::vector<float> noWeights;
    // The values are taken by position, so their order must follow the members of ClumpPull. The
    // volumize field is passed only when the amount is not 0, and null stands in otherwise.
    const ClumpPull clump{input,           points.data(),
                          nullptr,         assignment.data(),
                          centers,         shapes,
                          numbers,         strength,
                          profile,         pull.volumize != 0.0f ? &volumize : nullptr,
                          volumizeProfile, &scalp,
                          pull.settings,   noWeights};
    for (uint64_t s = 0; s < input.strandCount(); ++s)
        pullStrand(clump, s);
    return points;
}

// Adds a flat plane as the scalp that both sides share. It is made after the base SetUp, and only
// if that did not fail.
class ClumpKernels : public shapingtest::ShapingKernelTest {
protected:
    void SetUp() override {
        ShapingKernelTest::SetUp();
        if (!HasFatalFailure())
            scalp = brushtest::flatPlane();
    }

    // The Clump node's block over the loaded strands, its strand data, ramps and mapped values
    // uploaded.
    LookBlock nodeBlock(const Pull& pull, uint32_t centreCount) {
        // Besides building the block this uploads strand data, ramps and field values, so it has
        // to run before the dispatch that uses them and again after each load.
        LookBlock block = strandBlock();
        block.dataBlock = uploadStrandData(uint32_t(LookKind::Clump), pull.settings.seed);
        const PullSettings& p = pull.settings;
        block.value = {pull.strength, pull.volumize, p.flatness, p.lockRadius};
        block.value2 = {p.strengthRandom, p.lockRadiusRandom, 0.0f, 0.0f};
        // The flags are whole words, so the repel radius travels as its bit pattern. Converting
        // the number instead would turn 0.3 into 0. The flatten direction below is packed the same
        // way.
        block.flag = {std::bit_cast<uint32_t>(p.repelRadius), p.extend ? 1u : 0u,
                      pull.flatten == FlattenMode::random      ? 1u
                      : pull.flatten == FlattenMode::direction ? 2u
                                                               : 0u,
                      centreCount};
        block.flag2 = {std::bit_cast<uint32_t>(pull.flattenDirection.x),
                       std::bit_cast<uint32_t>(pull.flattenDirection.y),
                       std::bit_cast<uint32_t>(pull.flattenDirection.z), 0u};
        // Word offsets into the centres table. Curves start at 0 and take 32 x 3 = 96 words per
        // centre. Frames follow with 32 x 9 = 288 and end at 384 per centre. For four centres the
        // frames start at 384 and end before 1536, and the third offset is 1552. The Centers
        // dispatch copies this block, so both kernels use the same layout.
        block.aux = {0u, 96 * centreCount, 388 * centreCount, 0u};
        uploadRamps(packRamps(pull.profile, pull.volumizeProfile, engine->uniformCount), block);
        std::vector<float> values;
        if (pull.strengthField) {
            // 2 stands for a value per point, 1 for a value per strand. The list built below has
            // to match: strands of 3 and 2 points give five values in the first case and two in
            // the second, in strand order.
            block.field[0] = pull.strengthField->perPoint() ? 2u : 1u;
            for (uint64_t s = 0; s < strands->strandCount(); ++s) {
                if (!pull.strengthField->perPoint()) {
                    values.push_back(pull.strengthField->atStrand(*strands, s));
                    continue;
                }
                for (uint64_t j = 0; j < strands->strandPointCount(s); ++j)
                    values.push_back(pull.strengthField->atPoint(*strands, s, j));
            }
        }
        uploadFields(values);
        return block;
    }

    // The centres table with the given curves, then Centers (frames when the pull needs them)
    // and Clump, as the engine runs a Clump node whose centres stay put.
    std::vector<Vec3f> runClump(const Centres& centres, const std::vector<uint32_t>& assignment,
                                const Pull& pull) {
        // The order matters: the table goes up with curves but no frames, Centers writes the
        // frames into it, and Clump then reads the finished table.
        const ClumpCenters& centers = centres.centers;
        const auto count = static_cast<uint32_t>(centers.size());
        // Asks for no frames because only the normals are taken from the CPU here. The frames
        // under test come from the kernel.
        const CenterShapes plain = centerShapes(centers, onScalp(scalp.get(), false));
        uploadFloats(slot::nodeBuffer(0, 1),
                     centresTable(axisPoints(centers), plain.normals,
                                  variationOf(centers, pull.settings.seed)),
                     true);
        // Node buffer 0 holds a centre index for each strand, node buffer 1 the table; Clump gets
        // them as aux0 and aux1.
        uploadWords(slot::nodeBuffer(0, 0), assignment);
        const LookBlock block = nodeBlock(pull, count);
        LookBlock centresBlock = block;
        // Word 0 is the number of centres and word 1 asks for frames. The 1 in word 2 says that
        // the curves are already in the table, so Centers must not resample them from strands.
        centresBlock.flag = {count, pull.framed() ? 1u : 0u, 1u, count};
        LookBindings centreBindings;
        centreBindings.out = slot::nodeBuffer(0, 1);
        // Rounds up to one group for every 64 centres begun: 4 centres take one group, 65 take
        // two.
        dispatch(kernel::Centers, centresBlock, centreBindings, (count + 63) / 64);
        LookBindings bindings;
        bindings.aux0 = slot::nodeBuffer(0, 0);
        bindings.aux1 = slot::nodeBuffer(0, 1);
        return runStrands(kernel::Clump, block, bindings);
    }

    std::vector<Vec3f> cpu(const Centres& centres, const std::vector<uint32_t>& assignment,
                           const Pull& pull) {
        return cpuClump(*strands, *scalp, centres.centers, assignment, pull);
    }

    std::shared_ptr<const ScalpMesh> scalp;
};

TEST_F(ClumpKernels, CentersResampleChosenStrandsAndFrameThemLikeTheCpu) {
    load(shapingtest::mixedStrands(), nullptr);
    // Strands of 16, 12, 2 and 1 points serve as centres.
    const std::vector<uint32_t> chosen = {3, 8, 1, 0};
    std::vector<std::vector<Vec3f>> curves;
    for (const uint32_t s : chosen)
        curves.emplace_back(strands->strandPoints(s),
                            strands->strandPoints(s) + strands->strandPointCount(s));
    const auto centres =
        centresOf(curves, {{0, 0.1f, 0.1f}, {1, 0.3f, 0.3f}, {-1, 0.0f, 0.0f}, {0, 0.4f, 0.2f}});
    const ClumpCenters& centers = centres->centers;
    const auto count = static_cast<uint32_t>(centers.size());
    const std::shared_ptr<const ScalpMesh> plane = brushtest::flatPlane();
    const CenterShapes shapes = centerShapes(centers, onScalp(plane.get(), true));
    // The curve list is left empty because the kernel has to fill that part from the chosen
    // strands.
    const std::vector<float> table = centresTable({}, shapes.normals, variationOf(centers, 0));
    for (const bool frames : {false, true}) {
        // Uploaded afresh on each pass. Otherwise the second pass could succeed on curves that the
        // first one left behind.
        uploadFloats(slot::nodeBuffer(0, 1), table, true);
        uploadWords(slot::nodeBuffer(0, 2), chosen);
        LookBlock block;
        // The 0 in word 2 makes Centers resample its curves. It reads the strand points through in
        // and the chosen strand indices through aux0.
        block.flag = {count, frames ? 1u : 0u, 0u, 0u};
        block.aux = {0u, 96 * count, 388 * count, 0u};
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::nodeBuffer(0, 1);
        bindings.aux0 = slot::nodeBuffer(0, 2);
        dispatch(kernel::Centers, block, bindings, 1);
        const std::vector<uint32_t> words = readWords(slot::nodeBuffer(0, 1), table.size());
        const auto at = [&](std::size_t w) { return std::bit_cast<float>(words[w]); };
        for (uint32_t c = 0; c < count; ++c) {
            for (std::size_t k = 0; k < kAxisPoints; ++k) {
                // Three floats per point: point 5 of centre 2 starts at 3 x (64 + 5) = 207.
                const std::size_t w = 3 * (kAxisPoints * c + k);
                const Vec3f want = centers.axes[c][k];
                EXPECT_NEAR(at(w), want.x, 1e-5f) << "centre " << c << " point " << k;
                EXPECT_NEAR(at(w + 1), want.y, 1e-5f) << "centre " << c << " point " << k;
                EXPECT_NEAR(at(w + 2), want.z, 1e-5f) << "centre " << c << " point " << k;
                for (std::size_t f = 0; f < 9; ++f) {
                    // Nine floats per axis point, in the order tangent, normal, binormal. With
                    // four centres, the normal's y at point 1 of centre 0 is word 384 + 9 + 4 =
                    // 397.
                    const std::size_t fw = 96 * count + 9 * (kAxisPoints * c + k) + f;
                    const StrandFrame& frame = shapes.frames[c][k];
                    const Vec3f axis = f < 3   ? frame.tangent
                                       : f < 6 ? frame.normal
                                               : frame.binormal;
                    const float want = f % 3 == 0 ? axis.x : f % 3 == 1 ? axis.y : axis.z;
                    // Without frames the words must still be the zeros that were uploaded, so the
                    // kernel has to leave that range alone and not merely fill in something
                    // harmless.
                    if (frames)
                        EXPECT_NEAR(at(fw), want, 1e-5f)
                            << "centre " << c << " frame " << k << " word " << f;
                    else
                        EXPECT_EQ(words[fw], 0u) << "no frames asked: centre " << c;
                }
            }
        }
        // Past the frames lie values that the kernel only reads, so they are compared by their
        // bits.
        for (std::size_t w = 384 * count; w < table.size(); ++w)
            EXPECT_EQ(words[w], std::bit_cast<uint32_t>(table[w])) << "normals and variation";
        // The one-point centre: 32 equal points; framed by its root normal, without tangent.
        const Vec3f dot = strands->strandPoints(0)[0];
        for (std::size_t k = 0; k < kAxisPoints; ++k) {
            // 96 is 3 x 32, the first axis point of centre 3.
            const std::size_t w = 3 * (96 + k);
            EXPECT_EQ(at(w), dot.x) << "point " << k;
            EXPECT_EQ(at(w + 1), dot.y) << "point " << k;
            EXPECT_EQ(at(w + 2), dot.z) << "point " << k;
            // From here word 1 is the tangent's y and word 4 the normal's y. The plane's normal
            // points along y, hence 0 and 1.
            const std::size_t fw = 96 * count + 9 * (96 + k);
            if (frames) {
                EXPECT_EQ(at(fw + 1), 0.0f) << "no tangent, frame " << k;
                EXPECT_EQ(at(fw + 4), 1.0f) << "the root normal, frame " << k;
            }
        }
    }
}

TEST_F(ClumpKernels, GivenCurvesStayAsTheyAre) {
    load(shapingtest::mixedStrands(), scalp.get());
    const auto centres = fourCentres();
    const ClumpCenters& centers = centres->centers;
    const auto count = static_cast<uint32_t>(centers.size());
    const std::vector<float> table = centresTable(
        axisPoints(centers), centerShapes(centers, onScalp(scalp.get(), false)).normals, {});
    uploadFloats(slot::nodeBuffer(0, 1), table, true);
    LookBlock block;
    // Asks for frames and marks the curves as given. Frames go into the same buffer as the curves,
    // so this shows that writing them leaves the curve words alone.
    block.flag = {count, 1u, 1u, 0u};
    block.aux = {0u, 96 * count, 388 * count, 0u};
    LookBindings bindings;
    bindings.out = slot::nodeBuffer(0, 1);
    dispatch(kernel::Centers, block, bindings, 1);
    const std::vector<uint32_t> words = readWords(slot::nodeBuffer(0, 1), table.size());
    // Looks at the curve part alone, bit for bit, and stops at the first word that differs.
    for (std::size_t w = 0; w < 96 * count; ++w)
        ASSERT_EQ(words[w], std::bit_cast<uint32_t>(table[w])) << "curve word " << w;
}

// Each case runs the same centres and assignment through both sides. Centre 0 is long, 1 is short,
// 2 has a root off the plane and 3 is one point, so a setting meets these shapes in a single run.
TEST_F(ClumpKernels, PullsLikeTheClumpOperator) {
    struct Case {
        const char* what;
        // Picks strands with equal point counts instead of the mixed set, for the case that goes
        // through the ramp tables.
        bool even;
        Pull pull;
    };
    const Case cases[] = {
        {"a plain pull", false, {}},
        {"a round lock with random strength and radius", false, with([](Pull& p) {
             p.strength = 1.0f;
             p.settings.lockRadius = 0.05f;
             p.settings.lockRadiusRandom = 0.4f;
             p.settings.strengthRandom = 0.3f;
         })},
        {"flat along the surface", false, with([](Pull& p) {
             p.settings.flatness = 0.6f;
             p.settings.lockRadius = 0.04f;
         })},
        {"flat at random", false, with([](Pull& p) {
             p.settings.flatness = 0.8f;
             p.settings.lockRadius = 0.06f;
             p.flatten = FlattenMode::random;
         })},
        {"flat across a direction", false, with([](Pull& p) {
             p.settings.flatness = 0.5f;
             p.flatten = FlattenMode::direction;
             // The direction is not of unit length (about 1.04), and both sides are given it as it
             // stands.
             p.flattenDirection = {1.0f, 0.0f, 0.3f};
         })},
        {"volumized", false, with([](Pull& p) {
             p.volumize = 0.4f;
             // Falls from 1 to 0.2 while the clump ramp rises, so mixing up the two packed ramps
             // would change the result.
             p.volumizeProfile = linearRamp(1.0f, 0.2f);
             p.settings.lockRadius = 0.03f;
         })},
        {"past the tip along its direction", false, with([](Pull& p) {
             p.strength = 0.9f;
             p.settings.extend = true;
         })},
        {"repelled", false, with([](Pull& p) {
             p.strength = -0.8f;
             p.settings.repelRadius = 0.3f;
         })},
        {"per-point strength", false, with([](Pull& p) {
             p.strength = 0.6f;
             // The second argument chooses a value per point here and a value per strand in the
             // last field case; nodeBlock lays out its list accordingly.
             p.strengthField = std::make_shared<optest::IndexField>(20.0f, true, true);
         })},
        {"per-point strength repelling", false, with([](Pull& p) {
             p.strength = -0.5f;
             p.settings.repelRadius = 0.4f;
             p.strengthField = std::make_shared<optest::IndexField>(20.0f, true, true);
         })},
        {"per-strand strength", false, with([](Pull& p) {
             p.strength = 0.5f;
             p.strengthField = std::make_shared<optest::IndexField>(10.0f, false, true);
         })},
        {"even strands through the ramp tables", true, with([](Pull& p) {
             p.volumize = 0.3f;
             p.volumizeProfile = clumpProfile();
             p.settings.lockRadius = 0.05f;
             p.settings.flatness = 0.4f;
         })},
    };
    const auto centres = fourCentres();
    for (const Case& c : cases) {
        // Loading comes first because the assignment below takes its size from the loaded strands.
        load(c.even ? shapingtest::evenStrands(10, 14) : shapingtest::mixedStrands(), scalp.get());
        const std::vector<uint32_t> assignment = assignmentFor(*strands);
        expectPointsNear(*strands, runClump(*centres, assignment, c.pull),
                         cpu(*centres, assignment, c.pull), c.what);
    }
}

TEST_F(ClumpKernels, AStrandWithoutACentreOrAPullStaysBitForBit) {
    load(shapingtest::mixedStrands(), scalp.get());
    const auto centres = fourCentres();
    const std::vector<Vec3f> input = pointsOf(*strands);
    const std::vector<uint32_t> none(strands->strandCount(), kNone);
    // Full strength and a lock radius, so that a pull applied by mistake could not hide in
    // rounding.
    Pull strong;
    strong.strength = 1.0f;
    strong.settings.lockRadius = 0.05f;
    expectPointsEqual(*strands, runClump(*centres, none, strong), input, "no centre");
    // With four centres the valid indices are 0 to 3, so 4 is the first one past the table. It
    // must act like kNone and not read the words that follow.
    const std::vector<uint32_t> pastTheTable(strands->strandCount(), 4);
    expectPointsEqual(*strands, runClump(*centres, pastTheTable, strong), input,
                      "a centre index past the table");
    // A negative strength without a repel radius weighs 0: nothing is pulled or pushed.
    Pull negative;
    negative.strength = -0.8f;
    expectPointsEqual(*strands, runClump(*centres, assignmentFor(*strands), negative), input,
                      "negative strength, repel radius 0");
}

TEST_F(ClumpKernels, FullStrengthPutsPointsOnTheCentreCurveAndHalfStrengthHalfway) {
    load(shapingtest::mixedStrands(), scalp.get());
    const auto centres = fourCentres();
    const std::vector<uint32_t> assignment = assignmentFor(*strands);
    Pull full;
    full.strength = 1.0f;
    // A constant ramp of 1 makes the weight equal to the strength all along the strand. The
    // default profile would hold the points near the root back.
    full.profile = Ramp(1.0f);
    const std::vector<Vec3f> on = runClump(*centres, assignment, full);
    Pull half = full;
    half.strength = 0.5f;
    const std::vector<Vec3f> halfway = runClump(*centres, assignment, half);
    const std::vector<Vec3f>& in = strands->points.get();
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    // Both expectations start as the input, so roots and the strand without a centre are expected
    // to stay where they are.
    std::vector<Vec3f> onCurve = in;
    std::vector<Vec3f> between = in;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        if (assignment[s] == kNone)
            continue;
        const ClumpAxis& axis = centres->centers.axes[assignment[s]];
        float arc = 0.0f;
        // Starts after the root, which is not pulled. The length is summed along the input strand,
        // since a point goes to the place on the centre curve that lies as far from the root as
        // the point did before.
        for (uint64_t p = offsets[s] + 1; p < offsets[s + 1]; ++p) {
            arc += length(in[p] - in[p - 1]);
            onCurve[p] = pointAtArcLength(axis.data(), axis.size(), arc).position;
            // At weight 0.5 a point moves half the way, which is the mean of its input and its
            // place on the curve.
            between[p] = (in[p] + onCurve[p]) * 0.5f;
        }
    }
    expectPointsNear(*strands, on, onCurve, "strength 1: on the curve at the same arc length");
    expectPointsNear(*strands, halfway, between, "strength 0.5: halfway");
    expectPointsNear(*strands, on, cpu(*centres, assignment, full), "strength 1 against the CPU");
}

TEST_F(ClumpKernels, AOnePointCentreGathersItsStrandsAtItsPoint) {
    load(shapingtest::mixedStrands(), scalp.get());
    const auto centres = fourCentres();
    // Sends all strands to centre 3. Its axis points coincide, so whatever arc length is looked
    // up, the answer is the same position and the expected result can be written down directly.
    const std::vector<uint32_t> toTheDot(strands->strandCount(), 3);
    Pull full;
    full.strength = 1.0f;
    full.profile = Ramp(1.0f);
    const std::vector<Vec3f> out = runClump(*centres, toTheDot, full);
    const Vec3f dot = centres->guides[3].points[0];
    std::vector<Vec3f> gathered = strands->points.get();
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    // Skips the roots: they stay at their input positions while the other points gather.
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        for (uint64_t p = offsets[s] + 1; p < offsets[s + 1]; ++p)
            gathered[p] = dot;
    expectPointsNear(*strands, out, gathered, "at the centre's point");
    // With a lock radius the expected positions no longer follow from the dot alone, so the CPU's
    // pull serves as the reference.
    Pull locked = full;
    locked.settings.lockRadius = 0.05f;
    expectPointsNear(*strands, runClump(*centres, toTheDot, locked),
                     cpu(*centres, toTheDot, locked), "with a lock radius, against the CPU");
}

TEST_F(ClumpKernels, ARepellingStrandKeepsItsSegmentLengths) {
    load(shapingtest::mixedStrands(), scalp.get());
    const auto centres = fourCentres();
    Pull repel;
    // A negative strength pushes strands away from their centre, and it takes a repel radius above
    // 0 for that to happen.
    repel.strength = -1.0f;
    repel.settings.repelRadius = 0.6f;
    const std::vector<Vec3f> out = runClump(*centres, assignmentFor(*strands), repel);
    const std::vector<Vec3f>& in = strands->points.get();
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    // Segment lengths would also be kept if nothing had moved, so the test needs at least one
    // point in a new place.
    bool moved = false;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        for (uint64_t p = offsets[s] + 1; p < offsets[s + 1]; ++p) {
            // Compares lengths, not positions: the push may turn a segment but not stretch it. The
            // first segment includes the root, so the strand also has to stay attached at its
            // usual distance.
            EXPECT_NEAR(length(out[p] - out[p - 1]), length(in[p] - in[p - 1]), 1e-5f)
                << "strand " << s << " segment " << p - offsets[s];
            moved = moved || !(out[p] == in[p]);
        }
    }
    EXPECT_TRUE(moved) << "some strand lies within the repel radius";
}

} // namespace
} // namespace velloran::gpu
