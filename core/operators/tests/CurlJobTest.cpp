/*
 * Checks that StrandRadius, which is set up once per strand, gives the same radius as asking
 * CurlJob::radiusAt for each point. Every case builds an operator, reads its settings and radius
 * field, and puts them in a job with the ramp and profile table. Both readers then walk all points
 * of that one job.
 */
#include "operators/curl/CurlJob.h"

#include "curlFixtures.h"
#include "graph/ScalarField.h"
#include "operators/ProfileTable.h"
#include "operators/curl/CurlSettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velloran {
namespace {

TEST(StrandRadius, ReadsWhatRadiusAtReadsAtEveryPoint) {
    const auto strands = curltest::straightStrands(3, 6);
    std::vector<float>& widths = strands->widths.mutate(strands->arrayMutex);
    // With 3 strands of 6 points the widths run from 0.01 to 0.18, all different, so reading a
    // neighbour's width shows.
    for (std::size_t k = 0; k < widths.size(); ++k)
        widths[k] = 0.01f * static_cast<float>(k + 1);
    struct Case {
        const char* what;
        const char* shape;
        bool mapped;
        bool fieldPerPoint;
        bool coilWidths;
    };
    const Case cases[] = {
        {"a helix of one radius", "helix", false, false, false},
        {"a radius per strand", "wave", true, false, false},
        {"a radius per point", "helix", true, true, false},
        {"a coil by the widths", "coil", true, false, true},
        {"a coil without widths", "coil", true, false, false},
    };
    for (const Case& c : cases) {
        const auto op = curltest::curlNode({{"shape", std::string(c.shape)}, {"radius", 0.3}});
        // Unmapped cases keep the constant 0.3 as their radius.
        if (c.mapped)
            op->params().setField(
                "radius", std::make_shared<optest::IndexField>(7.0f, c.fieldPerPoint, true));
        const ScalarField radius(op->params(), "radius", nullptr, nullptr);
        const CurlSettings settings = readCurlSettings(op->params());
        const Ramp profile(1.0f);
        const RampTable ramp(profile);
        const ProfileTable table(profile, *strands);
        const CurlJob job{*strands,
                          settings,
                          radius,
                          radius.perPoint(),
                          ramp,
                          table,
                          c.coilWidths ? strands->widths.get().data() : nullptr};
        for (uint64_t i = 0; i < strands->strandCount(); ++i) {
            const StrandRadius read(job, i);
            for (uint64_t j = 0; j < strands->strandPointCount(i); ++j) {
                const float expected = job.radiusAt(i, j);
                const float got = read.at(j);
                // Compares bits, so even a last-digit rounding difference fails.
                EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                    << c.what << ", strand " << i << ", point " << j << ": " << got << " for "
                    << expected;
            }
        }
        // Varying means along a strand: a field with one value per strand does not count, nor does
        // a coil whose widths pointer is null.
        EXPECT_EQ(job.radiusVaries(), c.fieldPerPoint || c.coilWidths) << c.what;
    }
}

} // namespace
} // namespace velloran
