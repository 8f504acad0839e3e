/*
 * Writes a transform turning from 0 to 90 degrees to an Alembic archive and checks xformMatrixAt
 * at, before and between its samples.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/XformReader.h"
#include "exchange/alembic/XformSample.h"
#include "exchange/alembic/XformWriter.h"
#include "exchange/xformMatrixAt.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

abc::XformSample rotateZ(double degrees) {
    abc::XformSample sample;
    abc::XformOp op;
    op.type = abc::XformOpType::RotateZ;
    op.channels[0] = degrees;
    sample.ops = {op};
    return sample;
}

TEST(xformMatrixAtTest, MatricesBlendElementWise) {
    const std::string path = abc::ogawatest::scratchPath("turning.abc");
    {
        abc::ArchiveWriter writer(path);
        // One sample per unit of time, starting at 0, puts the two rotations at times 0 and 1.
        const uint32_t ts = writer.addTimeSampling(abc::TimeSampling::uniform(1.0, 0.0));
        abc::XformWriter xform = writer.top().addXform("turning", ts);
        xform.set(rotateZ(0));
        xform.set(rotateZ(90));
        writer.close();
    }
    const abc::XformReader xform(abc::Archive(path).top().findChild("turning"));
    EXPECT_EQ(xformMatrixAt(xform, 1.0), rotateZ(90).matrix());
    // A time before the first sample takes that sample, here no rotation and so the identity.
    EXPECT_EQ(xformMatrixAt(xform, -1.0), abc::M44d{});
    // Halfway the rotation matrices average, which is no rotation by 45 degrees.
    const abc::M44d half = xformMatrixAt(xform, 0.5);
    const abc::M44d m0 = rotateZ(0).matrix();
    const abc::M44d m1 = rotateZ(90).matrix();
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(half.m[i], 0.5 * m0.m[i] + 0.5 * m1.m[i]) << i;
    // The cosines 1 and 0 average to 0.5, where a true rotation by 45 degrees would have about
    // 0.707; the tolerance takes up the rounding in the cosine of 90 degrees.
    EXPECT_NEAR(half(0, 0), 0.5, 1e-12);
}

} // namespace
} // namespace velloran
