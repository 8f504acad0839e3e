/*
 * Pins down the flow primitives on a small flat scalp and on bare sets: sink names to angles, the
 * surface frame, how a pin is built and refused, and what the set hash tells apart. Error texts
 * are compared whole, so rewording a message in the library breaks these tests.
 */
#include "guides/FlowSet.h"

#include "guides/tests/hierarchyFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace velloran {
namespace {

using testkit::flatScalp;

TEST(FlowSet, SinkKinds) {
    const std::pair<const char*, float> kinds[] = {
        {"whorl", 70.0f}, {"whorlcw", -70.0f}, {"converge", 180.0f}, {"part", 0.0f}};
    for (const auto& [name, angle] : kinds)
        EXPECT_EQ(flowSinkKind(name), angle) << name;
    // Names match exactly: a capital, a leading space and an empty name are each refused, and the
    // message quotes the name as given.
    for (const char* bad : {"Whorl", " part", ""}) {
        try {
            flowSinkKind(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), "flow sink: unknown kind '" + std::string(bad) +
                                    "' (whorl, whorlcw, converge, part)");
        }
    }
}

// On the plane z = 0 triangle 0's first edge runs along +x: the frame is x, y, z.
TEST(FlowSet, SurfaceFrameAndPins) {
    const ScalpMesh scalp = flatScalp(1.0f);
    const StrandRoot at{0, 0.25f, 0.25f};
    const FlowFrame frame = flowSurfaceFrame(scalp, at);
    EXPECT_EQ(frame.tangent, (Vec3f{1, 0, 0}));
    EXPECT_EQ(frame.bitangent, (Vec3f{0, 1, 0}));
    EXPECT_EQ(frame.normal, (Vec3f{0, 0, 1}));

    // The normal part 3 is dropped, leaving (0, 4, 0), and dividing by its length 4 gives (0, 1,
    // 0).
    const FlowPin pin = makeFlowPin(scalp, at, {0, 4, 3});
    EXPECT_EQ(pin.location, at);
    EXPECT_EQ(pin.dir, (Vec3f{0, 1, 0}));
    EXPECT_EQ(pin.line, -1);
    EXPECT_EQ(pin.seq, 0);

    const std::pair<StrandRoot, std::string> refusals[] = {
        {at, "flow pin: the direction is along the surface normal"},
        {StrandRoot{-1, 0, 0}, "flow pin: not a point on the scalp"},
        {StrandRoot{static_cast<int32_t>(scalp.triangles().size()), 0, 0},
         "flow pin: not a point on the scalp"}};
    for (const auto& [location, message] : refusals) {
        try {
            // This direction lies along the normal for each row, so the two rows off the scalp
            // also prove that the location is checked before the direction.
            makeFlowPin(scalp, location, {0, 0, 2});
            ADD_FAILURE() << message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(FlowSet, HashSeesEveryField) {
    FlowSet a;
    a.pins.push_back({{3, 0.1f, 0.2f}, {1, 0, 0}, 2, 5});
    FlowSet b = a;
    b.pins[0].seq = 6;
    EXPECT_NE(flowSetHash(a), flowSetHash(b));
    EXPECT_EQ(flowSetHash(a), flowSetHash(FlowSet(a)));

    FlowSet onePin, oneSink;
    // Default entries on both sides: only the list they sit in can make these hashes differ.
    onePin.pins.emplace_back();
    oneSink.sinks.emplace_back();
    EXPECT_NE(flowSetHash(onePin), flowSetHash(oneSink));
    EXPECT_NE(flowSetHash(onePin), flowSetHash(FlowSet{}));
    EXPECT_TRUE(FlowSet{}.empty());
    EXPECT_FALSE(oneSink.empty());
}

} // namespace
} // namespace velloran
