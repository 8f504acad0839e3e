/*
 * Drives a mirror over pairs of OpenGL engines and checks three things: that it computes what one
 * engine alone does, that its hooks see and change what the second engine binds, and that a
 * disagreement becomes a named, non-fatal failure while the first engine's answer or exception
 * reaches the caller. Two real engines agree, so disagreement is provoked by wrapping an engine: a
 * chosen answer is bent after the real call, or a throw is raised before it. A table then pairs
 * such engines with a call, the failure text expected and the exception expected.
 */
#include "MirrorEngine.h"
#include "GLTestSupport.h"
#include "gpuAgainstCpu.h"
#include "kernelFixtures.h"
#include "planFixtures.h"

#include "gpu/GLLookEngine.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookSlots.h"
#include "strands/StrandSet.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velloran::gpu {
namespace {

using test::MirrorEngine;

// What a FaultyEngine does differently from the OpenGL engine it forwards to.
struct Faults {
    // Negative means no flip, which leaves 0 free to name the first byte. The index must lie
    // within the bytes read.
    int64_t flippedByte = -1; // of what readBuffer returns
    bool flipHasBuffer = false;
    bool flipBindTargets = false;
    bool flipKernelReady = false;
    std::string uploadThrows; // the message upload throws, when set
};

Faults flippingByte(int64_t byte) {
    Faults faults;
    faults.flippedByte = byte;
    return faults;
}

// Takes a pointer to member, so one helper serves the three bool switches:
// flipping(&Faults::flipHasBuffer) sets that one and leaves the other two false.
Faults flipping(bool Faults::*answer) {
    Faults faults;
    faults.*answer = true;
    return faults;
}

Faults throwingOnUpload(std::string message) {
    Faults faults;
    faults.uploadThrows = std::move(message);
    return faults;
}

// The OpenGL engine with the faults given.
class FaultyEngine final : public LookEngine {
public:
    explicit FaultyEngine(Faults faults) : faults_(std::move(faults)) {}

    LookBackend backend() const override { return gl_->backend(); }
    void* nativeDevice() const override { return gl_->nativeDevice(); }
    bool usable() override { return gl_->usable(); }
    bool kernelsRestored() const override { return gl_->kernelsRestored(); }
    void releaseTargets() override { gl_->releaseTargets(); }
    void finish() override { gl_->finish(); }
    uint64_t bufferBytes() const override { return gl_->bufferBytes(); }
    bool kernelReady(int kernel, bool wait) override {
        // On bools, != is an exclusive or: with the switch off the real answer passes unchanged,
        // with it on true becomes false and false becomes true. hasBuffer and bindTargets bend
        // their answers the same way.
        return gl_->kernelReady(kernel, wait) != faults_.flipKernelReady;
    }
    // The sibling is a plain OpenGL engine: the faults are not handed on to it.
    std::unique_ptr<LookEngine> createSibling() override { return gl_->createSibling(); }
    void borrowBuffer(int slot, LookEngine* sibling, int siblingSlot) override {
        gl_->borrowBuffer(slot, sibling, siblingSlot);
    }
    void upload(int slot, const void* data, uint64_t bytes, bool writable) override {
        // The throw comes before forwarding, so the OpenGL engine never receives the data.
        if (!faults_.uploadThrows.empty())
            throw std::runtime_error(faults_.uploadThrows);
        gl_->upload(slot, data, bytes, writable);
    }
    void updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) override {
        gl_->updateBuffer(slot, offset, data, bytes);
    }
    void reserveBuffer(int slot, uint64_t bytes) override { gl_->reserveBuffer(slot, bytes); }
    bool hasBuffer(int slot) const override {
        return gl_->hasBuffer(slot) != faults_.flipHasBuffer;
    }
    void releaseBuffer(int slot) override { gl_->releaseBuffer(slot); }
    bool bindTargets(const LookTargets& targets, bool all, uint64_t targetBytes,
                     uint64_t uvBytes) override {
        return gl_->bindTargets(targets, all, targetBytes, uvBytes) != faults_.flipBindTargets;
    }
    void publishTargets(bool all, uint64_t bytes) override { gl_->publishTargets(all, bytes); }
    void copyBuffer(int source, int destination, uint64_t bytes, uint64_t sourceOffset,
                    uint64_t destinationOffset) override {
        gl_->copyBuffer(source, destination, bytes, sourceOffset, destinationOffset);
    }
    void uploadConstants(const void* blocks, uint64_t count, uint64_t stride) override {
        gl_->uploadConstants(blocks, count, stride);
    }
    void dispatch(int kernel, uint64_t block, const LookBindings& bindings, uint32_t groupsX,
                  uint32_t groupsY) override {
        gl_->dispatch(kernel, block, bindings, groupsX, groupsY);
    }
    bool saveState() override { return gl_->saveState(); }
    void timestamp(uint64_t index) override { gl_->timestamp(index); }
    void restoreState(uint64_t timestampCount) override { gl_->restoreState(timestampCount); }
    bool readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) override {
        return gl_->readTimings(wait, ticks, frequency);
    }
    std::vector<uint8_t> readBuffer(int slot, uint64_t bytes) override {
        std::vector<uint8_t> read = gl_->readBuffer(slot, bytes);
        // Flipping bit 4 moves a byte by 16: 0 reads as 16, and 16 as 0. The buffer on the GPU
        // keeps its bytes, as this changes the copy read back. at() throws if the index is past
        // the end of that copy.
        if (faults_.flippedByte >= 0)
            read.at(static_cast<std::size_t>(faults_.flippedByte)) ^= 0x10u;
        return read;
    }

private:
    std::unique_ptr<LookEngine> gl_ = createGLLookEngine();
    Faults faults_;
};

std::unique_ptr<MirrorEngine> glMirror() {
    return std::make_unique<MirrorEngine>(createGLLookEngine(), createGLLookEngine());
}

// Copies the words in the machine's own byte order, just as upload is handed them, so the result
// compares directly with what readBuffer returns.
std::vector<uint8_t> bytesOf(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(4 * words.size());
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

using MirrorEngineTest = test::GLTest;

// Runs the same chain on one engine and on a mirror, per point and per strand, then compares
// buffers, counters and the plan's branch. The branch matters because it runs on a sibling engine,
// which has to be a mirror too.
TEST_F(MirrorEngineTest, APlanWithABranchRunsOnTwoOpenGLEnginesAsOnOne) {
    const test::ChainCase c = test::mergeBranchCase();
    test::PlannedChain chain(c);
    ASSERT_TRUE(chain.planned()) << chain.reason();
    ASSERT_EQ(chain.run().plan.inputs.size(), 2u);
    ASSERT_NE(chain.run().plan.inputs[1].branchRun, nullptr) << "input b runs as a branch";

    const std::unique_ptr<LookEngine> alone = createGLLookEngine();
    MirrorEngine mirror(createGLLookEngine(), createGLLookEngine());
    int runs = 0;
    int branchRuns = 0;
    // The sibling calls this same hook, so the address of the engine passed in tells a main run
    // from a branch run. Both targets carry the same texture because secondTargets is left at its
    // default, which returns the targets unchanged.
    mirror.afterRun = [&](MirrorEngine& ran, const LookTargets& first, const LookTargets& second) {
        EXPECT_EQ(first.pointTexture, second.pointTexture);
        if (&ran == &mirror) {
            EXPECT_NE(first.pointTexture, nullptr);
            ++runs;
        } else {
            EXPECT_EQ(first.pointTexture, nullptr) << "a branch run has no targets";
            ++branchRuns;
        }
    };
    const uint64_t points = chain.cpuOutput().pointCount();
    // Two passes over a plan with one branch give two main runs and two branch runs, the totals
    // checked after the loop.
    for (const bool pointsMode : {true, false}) {
        const std::string label = pointsMode ? "per point" : "per strand";
        chain.runOn(*alone, pointsMode);
        chain.runOn(mirror, pointsMode);
        chain.expectTargetsAsCpu(mirror, label);
        for (const int s : {slot::positions, slot::normals, slot::tangents, slot::sides})
            EXPECT_EQ(mirror.readBuffer(s, 12 * points), alone->readBuffer(s, 12 * points))
                << label << ": slot " << s;
        // These counters are the mirror's own state, not that of either inner engine, so they must
        // advance as on a single engine.
        EXPECT_EQ(mirror.targetCount, alone->targetCount) << label;
        EXPECT_EQ(mirror.timestampCount, alone->timestampCount) << label;
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(branchRuns, 2) << "the sibling mirror has the parent's hooks";
    ASSERT_EQ(mirror.nodeSiblings.size(), 2u);
    // Siblings are indexed like the plan's inputs: input 1 is the branch, so its engine is at
    // index 1. The cast yields null if the branch ran on a plain engine.
    const auto* sibling = dynamic_cast<const MirrorEngine*>(mirror.nodeSiblings[1].get());
    ASSERT_NE(sibling, nullptr) << "the branch ran on a mirror of two siblings";
    EXPECT_NE(sibling->first, nullptr);
    EXPECT_NE(sibling->second, nullptr);
    EXPECT_EQ(sibling->strands, chain.run().plan.inputs[1].branchRun->strands);
}

TEST_F(MirrorEngineTest, TheSecondEngineBindsTheTranslatedTargetsAndTheFirstTheGivenOnes) {
    const std::shared_ptr<const StrandSet> strands = test::kernelStrands();
    const uint64_t points = strands->pointCount();
    // Both buffers start with a word that is a NaN when read as a float, so a point the kernels
    // skipped cannot pass for a real coordinate.
    const std::vector<uint32_t> untouched(3 * points, 0x7fbad000u);
    test::TestBuffer given(untouched);
    test::TestBuffer translated(untouched);
    const std::unique_ptr<MirrorEngine> mirror = glMirror();
    // Works on a copy and swaps a single member, so the first engine's targets stay as given and
    // the rest of the second's stay equal to them.
    mirror->secondTargets = [&](const LookTargets& targets) {
        LookTargets moved = targets;
        moved.positions = translated.handle();
        return moved;
    };
    std::vector<std::vector<uint32_t>> seen;
    mirror->afterRun = [&](MirrorEngine&, const LookTargets& first, const LookTargets& second) {
        EXPECT_EQ(first.positions, given.handle());
        EXPECT_EQ(second.positions, translated.handle());
        // Reads both buffers inside the hook, when both engines have finished the run and restored
        // their state. If the hook is never called, seen stays empty and the size check below
        // stops the test before it is indexed.
        seen = {given.read(), translated.read()};
    };
    mirror->uploadStrands(strands, nullptr, nullptr);
    LookTargets targets;
    targets.positions = given.handle();
    mirror->run(test::planOf({}), false, targets);

    std::vector<uint32_t> expected(3 * points);
    // The plan has no nodes, so the points must come out bit for bit as they were uploaded;
    // comparing words rather than floats makes that exact.
    std::memcpy(expected.data(), strands->points.get().data(), 12 * points);
    ASSERT_EQ(seen.size(), 2u) << "afterRun ran";
    EXPECT_EQ(seen[0], expected) << "the first engine wrote the given buffer";
    EXPECT_EQ(seen[1], expected) << "the second engine wrote the translated one";
}

// One row of the table: the faults of both engines, the call made on the mirror, and its two
// visible outcomes. Failure and exception are independent: a throw of the second engine alone is a
// failure without an exception, the same throw from both is an exception without a failure.
struct DivergenceCase {
    std::string label;
    Faults first;
    Faults second;
    std::function<void(LookEngine&)> call;
    std::string failure; // the one failure reported; none when empty
    std::string thrown;  // what the caller sees thrown; nothing when empty
};

void uploadWords(LookEngine& e) {
    const std::vector<uint32_t> words = {1, 2, 3, 4};
    e.upload(3, words.data(), 16, false);
}

std::vector<DivergenceCase> divergenceCases() {
    // The bytes returned are dropped: the mirror compares while it reads, so the call alone raises
    // the failure.
    const auto uploadThenRead = [](LookEngine& e) {
        uploadWords(e);
        e.readBuffer(3, 16);
    };
    const auto uploadThenHas = [](LookEngine& e) {
        uploadWords(e);
        e.hasBuffer(3);
    };
    // The texts follow from the data. Byte 9 is the second byte of the third word, 3, hence 0, and
    // the flip makes it 16. For bindTargets the first engine is the bent one: with empty targets
    // the real answer is false, so it says true and the second false.
    return {
        {"a flipped byte",
         {},
         flippingByte(9),
         uploadThenRead,
         "readBuffer of slot 3 (16 bytes): the engines differ first at byte 9 (0 and 16)",
         ""},
        {"the same bytes", flippingByte(9), flippingByte(9), uploadThenRead, "", ""},
        {"hasBuffer",
         {},
         flipping(&Faults::flipHasBuffer),
         uploadThenHas,
         "hasBuffer of slot 3: the first engine answered true, the second false",
         ""},
        {"bindTargets",
         flipping(&Faults::flipBindTargets),
         {},
         [](LookEngine& e) { e.bindTargets(LookTargets{}, false, 12, 0); },
         "bindTargets: the first engine answered true, the second false",
         ""},
        {"kernelReady",
         {},
         flipping(&Faults::flipKernelReady),
         [](LookEngine& e) { e.kernelReady(0, true); },
         "kernelReady of kernel 0 (waiting): the first engine answered true, the second false",
         ""},
        {"the second throws alone",
         {},
         throwingOnUpload("GPU preview: no room"),
         uploadWords,
         "upload: only the second engine threw: GPU preview: no room",
         ""},
        {"the first throws alone",
         throwingOnUpload("GPU preview: no room"),
         {},
         uploadWords,
         "upload: only the first engine threw: GPU preview: no room",
         "GPU preview: no room"},
        {"both throw differently", throwingOnUpload("GPU preview: a"),
         throwingOnUpload("GPU preview: b"), uploadWords,
         "upload: the engines threw differently: first \"GPU preview: a\", second \"GPU preview: "
         "b\"",
         "GPU preview: a"},
        {"both throw alike", throwingOnUpload("GPU preview: a"), throwingOnUpload("GPU preview: a"),
         uploadWords, "", "GPU preview: a"},
        {"both miss the sibling's buffer",
         {},
         {},
         [](LookEngine& e) { e.borrowBuffer(3, nullptr, 0); },
         "",
         "GPU preview: a sibling's buffer to borrow is missing"},
    };
}

TEST_F(MirrorEngineTest, DisagreementsAreReportedByOperationAndTheFirstEngineAnswers) {
    for (const DivergenceCase& c : divergenceCases()) {
        SCOPED_TRACE(c.label);
        // A fresh mirror for each row keeps buffers and faults of one case out of the next.
        MirrorEngine mirror(std::make_unique<FaultyEngine>(c.first),
                            std::make_unique<FaultyEngine>(c.second));
        std::string thrown;
        // Catches the exception here so that the failure macro sees the statement end normally and
        // the message can be checked after it.
        const auto act = [&] {
            try {
                c.call(mirror);
            } catch (const std::runtime_error& e) {
                thrown = e.what();
            }
        };
        // EXPECT_NONFATAL_FAILURE demands exactly one failure containing the text, so it cannot
        // express "none". Rows without a failure call act directly, where a report from the mirror
        // would fail this test.
        if (c.failure.empty())
            act();
        else
            EXPECT_NONFATAL_FAILURE(act(), c.failure);
        EXPECT_EQ(thrown, c.thrown);
    }
}

TEST_F(MirrorEngineTest, TheFirstEnginesBytesAreReturned) {
    MirrorEngine mirror(std::make_unique<FaultyEngine>(flippingByte(2)), createGLLookEngine());
    uploadWords(mirror);
    std::vector<uint8_t> read;
    EXPECT_NONFATAL_FAILURE(read = mirror.readBuffer(3, 16), "differ first at byte 2 (16 and 0)");
    std::vector<uint8_t> expected = bytesOf({1, 2, 3, 4});
    // Byte 2 belongs to the first word, 1, and is 0 there, so the flipped answer holds 16.
    // Expecting the flipped byte proves that the answer comes from the first engine even when it
    // is the one at fault.
    expected[2] ^= 0x10u;
    EXPECT_EQ(read, expected);
}

TEST_F(MirrorEngineTest, SiblingsAreMirrorsWithTheHooksAndLendEachEngineItsOwnBuffer) {
    const std::unique_ptr<MirrorEngine> mirror = glMirror();
    int calls = 0;
    // Both hooks count into the same variable, so the total of 2 below needs one call of each
    // through the sibling.
    mirror->secondTargets = [&](const LookTargets& t) {
        ++calls;
        return t;
    };
    mirror->afterRun = [&](MirrorEngine&, const LookTargets&, const LookTargets&) { ++calls; };
    std::unique_ptr<LookEngine> made = mirror->createSibling();
    auto* sibling = dynamic_cast<MirrorEngine*>(made.get());
    ASSERT_NE(sibling, nullptr);
    ASSERT_NE(sibling->first, nullptr);
    ASSERT_NE(sibling->second, nullptr);
    EXPECT_EQ(sibling->first->backend(), LookBackend::OpenGL);
    sibling->secondTargets(LookTargets{});
    sibling->afterRun(*sibling, LookTargets{}, LookTargets{});
    EXPECT_EQ(calls, 2) << "the sibling calls the parent's hooks";

    // Each side's sibling holds other words, so a lent buffer shows whose it is.
    const std::vector<uint32_t> firstWords = {10, 11, 12, 13};
    const std::vector<uint32_t> secondWords = {20, 21, 22, 23};
    sibling->first->upload(slot::scratch0, firstWords.data(), 16, false);
    sibling->second->upload(slot::scratch0, secondWords.data(), 16, false);
    // After this, reading the inner engines one by one shows 10 onwards in the first and 20
    // onwards in the second. Crossed or shared lending would show the wrong words in one of them.
    mirror->borrowBuffer(slot::nodeBuffer(0, 6), sibling, slot::scratch0);
    EXPECT_EQ(mirror->first->readBuffer(slot::nodeBuffer(0, 6), 16), bytesOf(firstWords));
    EXPECT_EQ(mirror->second->readBuffer(slot::nodeBuffer(0, 6), 16), bytesOf(secondWords));
    // Read through the mirror, the lent buffers now differ on purpose, from the low byte of the
    // first word: 10 against 20.
    EXPECT_NONFATAL_FAILURE(mirror->readBuffer(slot::nodeBuffer(0, 6), 16),
                            "differ first at byte 0 (10 and 20)");
}

} // namespace
} // namespace velloran::gpu
