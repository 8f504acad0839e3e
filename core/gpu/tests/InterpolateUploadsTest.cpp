/*
 * Checks how prepareInterpolateUploads turns one node's binding, guides and clearance into engine
 * buffers. Each test starts from the same hand-made binding, runs the call against a
 * RecordingEngine, and compares the thrown message or the recorded buffers, uploads and report.
 * InterpolateUploads carries state from one call to the next, so a repeat only counts as one when
 * the same object and engine are passed again. The byte count returned covers what that single
 * call sent.
 */
#include "RecordingEngine.h"
#include "handBinding.h"
#include "planFixtures.h"

#include "gpu/InterpolateInputs.h"
#include "gpu/InterpolateUploads.h"
#include "gpu/LookSlots.h"
#include "operators/interpolate/InterpolateGpuHooks.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran::gpu {
namespace {

using test::HandBinding;
using test::RecordingEngine;
using test::thrownBy;

// Three strands bound to two guides, with a clearance field of 20 words.
HandBinding threeStrands() {
    // The first strand hangs on guide 0 and the second on guide 1, while the third has no guide at
    // all. With at most one guide per strand the pack comes out one wide, as the second test
    // expects.
    HandBinding hand({{{0}, {65535}, 0.0f}, {{1}, {65535}, 0.0f}, {{}, {}, 0.0f}}, {1.0f, 2.0f},
                     {1.0f, 2.0f});
    auto clearance = std::make_shared<InterpolateClearance>();
    clearance->bandCells = std::make_shared<const std::vector<uint32_t>>(20, 7u);
    hand.interpolate->clearance = clearance;
    return hand;
}

TEST(InterpolateUploads, MissingOrForeignInputsAreRefused) {
    struct Case {
        const char* what;
        // The pointer comes by reference so that a case can null the inputs themselves and not
        // just a part of them.
        std::function<void(HandBinding&, LookNodeInputs*&)> change;
        uint64_t strands;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no inputs", [](HandBinding&, LookNodeInputs*& inputs) { inputs = nullptr; }, 3,
         "GPU preview: Interpolate's binding and guides missing"},
        {"no Interpolate inputs",
         [](HandBinding& h, LookNodeInputs*&) { h.inputs.interpolate = nullptr; }, 3,
         "GPU preview: Interpolate's binding and guides missing"},
        {"no guides", [](HandBinding& h, LookNodeInputs*&) { h.interpolate->guides = nullptr; }, 3,
         "GPU preview: Interpolate's binding and guides missing"},
        {"no binding", [](HandBinding& h, LookNodeInputs*&) { h.interpolate->binding = nullptr; },
         3, "GPU preview: Interpolate's binding and guides missing"},
        {"other strands", [](HandBinding&, LookNodeInputs*&) {}, 4,
         "GPU preview: Interpolate's binding is for other strands"},
        {"no field",
         [](HandBinding& h, LookNodeInputs*&) {
             // A clearance object whose bandCells stay null is refused, unlike a null clearance,
             // which just means that there is no field.
             auto clearance = std::make_shared<InterpolateClearance>();
             h.interpolate->clearance = clearance;
         },
         3, "GPU preview: Interpolate's clearance field missing"},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, because the changes alter the binding in place.
        HandBinding hand = threeStrands();
        LookNodeInputs* inputs = &hand.inputs;
        c.change(hand, inputs);
        RecordingEngine engine;
        InterpolateUploads uploads;
        WalkReport report;
        EXPECT_EQ(thrownBy([&] {
                      prepareInterpolateUploads(engine, 2, c.strands, hand.node, inputs, uploads,
                                                report);
                  }),
                  c.message)
            << c.what;
    }
}

TEST(InterpolateUploads, ASecondPassOfTheSameInputsUploadsNothing) {
    HandBinding hand = threeStrands();
    RecordingEngine engine;
    engine.strandCount = 3;
    InterpolateUploads uploads;
    WalkReport report;
    const uint64_t bytes =
        prepareInterpolateUploads(engine, 2, 3, hand.node, &hand.inputs, uploads, report);
    EXPECT_EQ(uploads.pack.width, 1u);
    EXPECT_EQ(uploads.guideWords, 16u) << "the node's gAux.w";
    EXPECT_EQ(engine.buffers.at(slot::nodeBuffer(2, 1)).size(), 4u * (16 + 3 * 64));
    EXPECT_EQ(engine.buffers.at(slot::nodeBuffer(2, 2)).size(), 4u * 20);
    // That is 32 bytes outside the two node buffers, 832 for the guide table and 80 for the field,
    // 944 in all.
    EXPECT_EQ(bytes, 4u * (6 + 2) + 4u * (16 + 3 * 64) + 4u * 20);
    EXPECT_EQ(report.guideCount, 2u);

    // Only the logs are emptied. The engine's buffers and the uploads object stay, which is what
    // lets the repeat return 0.
    engine.uploads.clear();
    engine.updates.clear();
    EXPECT_EQ(prepareInterpolateUploads(engine, 2, 3, hand.node, &hand.inputs, uploads, report),
              0u);
    EXPECT_TRUE(engine.uploads.empty());
    EXPECT_TRUE(engine.updates.empty());

    // New guides upload their table again; a lost field buffer comes back.
    hand.interpolate->guides = std::make_shared<InterpolateGuideRows>(*hand.interpolate->guides);
    // The copied rows are equal to the old ones but sit at a new address, so a fresh guide object
    // is enough to cause an upload even when its contents have not changed.
    engine.releaseBuffer(slot::nodeBuffer(2, 2));
    prepareInterpolateUploads(engine, 2, 3, hand.node, &hand.inputs, uploads, report);
    ASSERT_EQ(engine.uploads.size(), 2u);
    EXPECT_EQ(engine.uploads[0].slot, slot::nodeBuffer(2, 1));
    EXPECT_EQ(engine.uploads[1].slot, slot::nodeBuffer(2, 2));
}

TEST(InterpolateUploads, WithoutClearanceNoFieldAndNoWalk) {
    HandBinding hand = threeStrands();
    hand.interpolate->clearance = nullptr;
    RecordingEngine engine;
    InterpolateUploads uploads;
    WalkReport report;
    prepareInterpolateUploads(engine, 0, 3, hand.node, &hand.inputs, uploads, report);
    EXPECT_FALSE(engine.hasBuffer(slot::nodeBuffer(0, 2)));
    // The report was default-made, so 0 shows that the call wrote no guide count, where the same
    // binding with clearance reports 2.
    EXPECT_EQ(report.guideCount, 0u) << "the report stays as it was";
    EXPECT_FALSE(uploads.walk.guides);
}

} // namespace
} // namespace velloran::gpu
