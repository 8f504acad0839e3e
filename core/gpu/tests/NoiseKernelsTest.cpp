/*
 * Checks the two noise kernels, one working by strand and one by point, against the CPU's Noise
 * operator. One set of settings feeds both sides: it becomes operator parameters for the CPU, and
 * a constant block with seeds, ramp and field buffers for the GPU. The strand kernel is compared
 * with the CPU within a tolerance, and the point kernel with the strand kernel exactly. Strands
 * must be loaded before a block is built, because the block and its uploads depend on their
 * counts.
 */
#include "shapingKernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "graph/Operator.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velloran::gpu {
namespace {

using shapingtest::expectPointsEqual;
using shapingtest::expectPointsNear;
using shapingtest::packRamps;
using shapingtest::pointsOf;

Ramp rootToTip() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    return ramp;
}

// The value at the root is 0.2, not 0, so the check that roots stay in place does not hold merely
// because the profile vanishes there.
Ramp bumpInTheMiddle() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.2f}, {0.5f, 1.0f}, {1.0f, 0.4f}};
    return ramp;
}

// The defaults are a complete, visible noise, so a case states just what it changes. A bound field
// is passed along with its plain number, not instead of it.
struct Settings {
    float amplitude = 0.2f;
    float frequency = 3.0f;
    int32_t octaves = 2;
    Ramp profile = rootToTip();
    bool world = false;
    float fraction = 1.0f;
    uint64_t seed = 7;
    bool kinky = false;
    // Bound fields: the amplitude per point, the fraction per strand.
    std::shared_ptr<const FieldValue> amplitudeField;
    std::shared_ptr<const FieldValue> fractionField;
};

// Builds the operator from the same settings the GPU block gets and returns the points it
// evaluates to. Space and mode are names here but 0 or 1 in the block, so the two mappings must be
// kept in step.
std::vector<Vec3f> cpuNoise(std::shared_ptr<const StrandSet> strands, const Settings& n) {
    auto op = optest::makeOperator("Noise", {{"amplitude", double(n.amplitude)},
                                             {"frequency", double(n.frequency)},
                                             {"octaves", static_cast<long long>(n.octaves)},
                                             {"profile", n.profile},
                                             {"space", std::string(n.world ? "world" : "strand")},
                                             {"fraction", double(n.fraction)},
                                             {"seed", static_cast<long long>(n.seed)},
                                             {"mode", std::string(n.kinky ? "kinky" : "smooth")}});
    // Fields are bound after the plain parameters are set, and just when present; otherwise the
    // number alone applies.
    if (n.amplitudeField)
        op->params().setField("amplitude", n.amplitudeField);
    if (n.fractionField)
        op->params().setField("fraction", n.fractionField);
    return pointsOf(*optest::evaluateOn(*op, std::move(strands)));
}

class NoiseKernels : public shapingtest::ShapingKernelTest {
protected:
    // The node's block with its seeds, strand data, profile and mapped values uploaded.
    LookBlock noiseBlock(const Settings& n) {
        LookBlock block = strandBlock();
        block.dataBlock = uploadStrandData(uint32_t(LookKind::Noise), n.seed);
        block.value = {n.amplitude, n.frequency, n.fraction, 0.0f};
        block.flag = {static_cast<uint32_t>(n.octaves), n.world ? 1u : 0u, n.kinky ? 1u : 0u, 0u};
        // Fills all eight octave seeds whatever n.octaves says. Each 64-bit seed is split into two
        // words, low one first: octave 3 goes to elements 6 and 7. Swapping the halves would give
        // other noise than the operator's.
        for (uint32_t o = 0; o < 8; ++o) {
            const uint64_t seed = hashCombine(n.seed, uint64_t{o});
            block.octaveSeeds[2 * o] = static_cast<uint32_t>(seed);
            block.octaveSeeds[2 * o + 1] = static_cast<uint32_t>(seed >> 32);
        }
        uploadRamps(packRamps(n.profile, Ramp(), engine->uniformCount), block);
        // Both fields share one buffer. Each has a pair in block.field: how it is indexed (2 per
        // point, 1 per strand) and where its values start.
        std::vector<float> values;
        if (n.amplitudeField) {
            block.field[0] = 2;
            block.field[1] = 0;
            for (uint64_t s = 0; s < strands->strandCount(); ++s)
                for (uint64_t j = 0; j < strands->strandPointCount(s); ++j)
                    values.push_back(n.amplitudeField->atPoint(*strands, s, j));
        }
        if (n.fractionField) {
            block.field[2] = 1;
            // Must be read before the fraction values are appended: it is the number of amplitude
            // values so far. With 12 strands of 16 points and both fields bound, the fractions
            // start at 192; without an amplitude field they start at 0.
            block.field[3] = static_cast<uint32_t>(values.size());
            for (uint64_t s = 0; s < strands->strandCount(); ++s)
                values.push_back(n.fractionField->atStrand(*strands, s));
        }
        uploadFields(values);
        return block;
    }

    std::vector<Vec3f> runPoints(const LookBlock& block, uint64_t rowGroups = 65535) {
        const uint64_t points = engine->pointCount;
        // Fills the output with a NaN pattern first, so that a point the kernel never writes shows
        // up in the comparison.
        uploadWords(slot::scratch1, std::vector<uint32_t>(3 * points, 0x7fc0beefu), true);
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::scratch1;
        // A group covers 256 points and the count is rounded up: 1050 points need 5 groups, the
        // last one partly filled. rowGroups limits how many groups go in one row.
        dispatch(kernel::NoisePoints, block, bindings, (points + 255) / 256, rowGroups);
        return readPoints(slot::scratch1, points);
    }

    // Noise against the operator, NoisePoints against Noise (unless world and kinky), and
    // every root in place.
    void expectLikeTheOperator(const Settings& n, const std::string& what) {
        const LookBlock block = noiseBlock(n);
        const std::vector<Vec3f> gpu = runStrands(kernel::Noise, block);
        expectPointsNear(*strands, gpu, cpuNoise(strands, n), what);
        // World space with kinky mode is checked on the strand kernel alone. Elsewhere both
        // kernels get the same block and must agree exactly, with no tolerance.
        if (!(n.world && n.kinky))
            expectPointsEqual(*strands, runPoints(block), gpu, what + ", per point");
        const std::vector<uint64_t>& offsets = strands->offsets.get();
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            // An empty strand has no root: its offset is that of the next strand's first point, or
            // the end of the array for the last strand.
            if (offsets[s + 1] > offsets[s]) {
                EXPECT_EQ(gpu[offsets[s]], strands->points.get()[offsets[s]])
                    << what << ": root of strand " << s;
            }
        }
    }
};

// Applies a change to default settings, so that a table row can be written as one expression.
Settings with(std::function<void(Settings&)> change) {
    Settings n;
    change(n);
    return n;
}

TEST_F(NoiseKernels, DisplaceLikeTheNoiseOperator) {
    struct Case {
        const char* what;
        bool even;
        Settings n;
    };
    // The rows cross space and mode, then add what needs its own path: a lowest kinky frequency,
    // high frequencies over several octaves on strands of 16 points, bound fields, a partial
    // fraction, and a profile with a middle key.
    const Case cases[] = {
        {"strand space, smooth", false, {}},
        {"world space, smooth", false, with([](Settings& n) { n.world = true; })},
        {"strand space, kinky", false, with([](Settings& n) { n.kinky = true; })},
        {"world space, kinky", false, with([](Settings& n) {
             n.world = true;
             n.kinky = true;
             n.frequency = 4.0f;
         })},
        {"kinky at frequency 1: knots at root and tip", false, with([](Settings& n) {
             n.kinky = true;
             n.frequency = 1.0f;
         })},
        {"fine features fade by octave", true, with([](Settings& n) {
             n.frequency = 9.0f;
             n.octaves = 5;
         })},
        {"world space fading", true, with([](Settings& n) {
             n.world = true;
             n.frequency = 14.0f;
             n.octaves = 4;
         })},
        {"per-point amplitude and per-strand fraction", false, with([](Settings& n) {
             n.profile = bumpInTheMiddle();
             n.amplitudeField = std::make_shared<optest::IndexField>(10.0f, true, true);
             n.fractionField = std::make_shared<optest::IndexField>(8.0f, false, true);
             n.fraction = 0.9f;
         })},
        {"a fraction of the strands", true, with([](Settings& n) { n.fraction = 0.5f; })},
        {"even strands, profile table", true, with([](Settings& n) {
             n.profile = bumpInTheMiddle();
             n.seed = 123456789;
         })},
    };
    for (const Case& c : cases) {
        // Loads anew for each row, as rows alternate between strands of one length and of mixed
        // lengths, and the block is built from what is loaded.
        load(c.even ? shapingtest::evenStrands(12, 16) : shapingtest::mixedStrands());
        expectLikeTheOperator(c.n, c.what);
    }
}

// Covers 32 combinations: two strand sets, eight octave counts, two spaces. Mode stays smooth, so
// the point kernel is compared in each of them.
TEST_F(NoiseKernels, EveryOctaveCountTheOperatorReads) {
    for (const bool even : {false, true}) {
        load(even ? shapingtest::evenStrands(5, 16) : shapingtest::mixedStrands());
        for (int32_t octaves = 1; octaves <= 8; ++octaves) {
            for (const bool world : {false, true}) {
                Settings n;
                n.octaves = octaves;
                n.world = world;
                n.frequency = 5.0f;
                expectLikeTheOperator(n, std::to_string(octaves) + " octaves" +
                                             (world ? ", world" : "") + (even ? ", even" : ""));
            }
        }
    }
}

// Zero strength must return the input exactly, not nearly, so the comparison has no tolerance. The
// zero arrives by three routes: amplitude, fraction and profile.
TEST_F(NoiseKernels, NothingMovesWithoutAmplitudeOrFraction) {
    load(shapingtest::mixedStrands());
    const std::vector<Vec3f> input = pointsOf(*strands);
    struct Case {
        const char* what;
        Settings n;
    };
    const Case cases[] = {
        {"amplitude 0", with([](Settings& n) { n.amplitude = 0.0f; })},
        {"amplitude 0, kinky", with([](Settings& n) {
             n.amplitude = 0.0f;
             n.kinky = true;
         })},
        {"amplitude 0, world and kinky", with([](Settings& n) {
             n.amplitude = 0.0f;
             n.kinky = true;
             n.world = true;
         })},
        {"fraction 0", with([](Settings& n) { n.fraction = 0.0f; })},
        {"a profile of 0", with([](Settings& n) { n.profile = Ramp(0.0f); })},
    };
    for (const Case& c : cases) {
        const LookBlock block = noiseBlock(c.n);
        expectPointsEqual(*strands, runStrands(kernel::Noise, block), input, c.what);
        if (!(c.n.world && c.n.kinky))
            expectPointsEqual(*strands, runPoints(block), input,
                              std::string(c.what) + ", per point");
    }
}

TEST_F(NoiseKernels, DispatchesSplitIntoRowsCoverEveryStrandAndPoint) {
    // 150 strands of 7 points: 3 groups of strands and 5 of points, one group a row.
    load(shapingtest::evenStrands(150, 7));
    const Settings n = with([](Settings& s) { s.octaves = 3; });
    const LookBlock block = noiseBlock(n);
    const std::vector<Vec3f> cpu = cpuNoise(strands, n);
    // A limit of one group splits the 3 strand groups into 3 rows. A kernel that ignored its row
    // would compute the first strands again and leave later ones unwritten.
    const std::vector<Vec3f> rows = runStrands(kernel::Noise, block, {}, 1);
    expectPointsNear(*strands, rows, cpu, "per strand, a group a row");
    expectPointsEqual(*strands, runPoints(block, 1), rows, "per point, a group a row");
    // 5 groups do not divide by 2, so this also covers a last row with a single group left.
    expectPointsEqual(*strands, runPoints(block, 2), rows, "per point, two groups a row");
}

} // namespace
} // namespace velloran::gpu
