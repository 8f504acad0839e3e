/*
 * Turns a plan into GPU work and runs it. LookEngine::run readies the kernels, brings the inputs
 * up to date, records every dispatch into a RunRecording and then executes them together. The
 * recording goes in a fixed order: startRecording works out how long each result must live,
 * recordNodes uses that to choose result slots, and recordEnding fills the targets from the slot
 * of the last node. State that says a buffer is filled is set only after the execution.
 */
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/RunRecording.h"
#include "gpu/detail/ceilDiv.h"
#include "gpu/detail/dispatchSequences.h"
#include "gpu/detail/executeRun.h"
#include "gpu/detail/failPreview.h"
#include "gpu/detail/fillNodeBlock.h"
#include "gpu/detail/nodeCounts.h"
#include "gpu/detail/packRamps.h"
#include "gpu/makesWidths.h"
#include "gpu/neededKernels.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velloran::gpu {

namespace {

using detail::NodeStep;
using detail::RunRecording;

// A block of zeros but the run's strand, uniform and point counts.
LookBlock countsBlock(uint64_t strands, uint64_t uniform, uint64_t points) {
    LookBlock block;
    block.strandCount = static_cast<uint32_t>(strands);
    block.uniformCount = static_cast<uint32_t>(uniform);
    block.pointCount = static_cast<uint32_t>(points);
    return block;
}

// In points mode, strands of differing point counts need each point's strand, once per upload.
bool fillsPointStrands(const LookEngine& engine) {
    return engine.pointsMode && engine.uniformCount == 0 && engine.pointCount > 0 &&
           engine.pointStrandsGeneration != engine.uploadGeneration;
}

// A negative input stands for the uploaded points. Any other is an earlier node, whose slot
// recordNodes has already written down.
int32_t inputSlot(const RunRecording& run, int64_t input) {
    return input < 0 ? slot::points : run.nodeSlot[input];
}

// Every result lives until its last reader; a run's input also until the affect that ends the
// run blends back to it.
void recordReaders(const LookPlan& plan, RunRecording& run) {
    const std::size_t count = plan.nodes.size();
    run.nodeSlot.assign(count, -1);
    run.lastReader.assign(count, 0);
    run.runStart.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        for (const int64_t index : {plan.nodes[i].input, plan.nodes[i].input2}) {
            if (index < 0)
                continue;
            // Nodes are recorded in order, so the slot of a later node would still be -1 when it
            // is needed.
            if (index >= static_cast<int64_t>(i))
                detail::failPreview("a node takes the result of one after it");
            // i only grows, so the last write wins without a comparison: a result read by nodes 3
            // and 5 ends with 5.
            run.lastReader[index] = i;
        }
    }
    // Neighbours that come from the same graph node form one run. Graph nodes 5, 5, 7 give the run
    // starts 0, 0, 2.
    for (std::size_t i = 1; i < count; ++i)
        run.runStart[i] = plan.nodes[i].node == plan.nodes[i - 1].node ? run.runStart[i - 1] : i;
    for (std::size_t i = 0; i < count; ++i) {
        const LookNode& node = plan.nodes[i];
        const bool endsRun = i + 1 == count || plan.nodes[i + 1].node != node.node;
        const int64_t input = plan.nodes[run.runStart[i]].input;
        // If nodes 3 to 5 form a run that reads node 2 and node 5 applies the affect, node 2's
        // result must last until 5, although 3 may be its only direct reader. Otherwise its slot
        // could be given away and overwritten before the blend.
        if (endsRun && node.affectUsed && node.kind != kindNumber(LookKind::Tie) && input >= 0)
            run.lastReader[input] = std::max<uint64_t>(run.lastReader[input], i);
    }
}

// The run's tables before the nodes: ramps (uploaded), the last points node, the influence
// buffer a field program reads, the point strands once per upload, readers and runs.
RunRecording startRecording(LookEngine& engine, const LookPlan& plan, bool listed) {
    RunRecording run;
    // With a shown-points list the nodes work on all points in a buffer of their own, and Gather
    // later picks the shown ones into positions.
    run.finalSlot = listed ? slot::fullPositions : slot::positions;
    run.ramps = detail::packRamps(plan.nodes, engine.uniformCount);
    engine.rampWords = std::move(run.ramps.words);
    engine.upload(slot::ramps, engine.rampWords.data(), 4 * engine.rampWords.size(), false);
    // Width nodes are passed over because the final slot is for points. The index stays as it was
    // when the plan has no other kind of node.
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        if (plan.nodes[i].kind != kindNumber(LookKind::Width))
            run.lastPointsNode = static_cast<int64_t>(i);
    }
    run.influenceReserved =
        std::any_of(engine.programHeaders.begin(), engine.programHeaders.end(),
                    [](const ProgramHeader& h) { return h.active && h.readsSource; });
    // Four bytes per strand, and at least four so that the buffer is not empty when there are no
    // strands.
    if (run.influenceReserved)
        engine.reserveBuffer(slot::influence, std::max<uint64_t>(4, 4 * engine.strandCount));
    if (fillsPointStrands(engine)) {
        engine.reserveBuffer(slot::pointStrands, 4 * engine.pointCount);
        LookBindings b;
        b.out = slot::pointStrands;
        // One group covers 64 strands, so 130 strands take 3 groups. This has to stay the first
        // command of the recording: run looks at the front command to learn whether the pass took
        // place.
        run.dispatch(kernel::PointStrands, b, detail::ceilDiv(engine.strandCount, 64),
                     timing::pointStrands, countsBlock(engine.strandCount, 0, engine.pointCount));
    }
    recordReaders(plan, run);
    return run;
}

void recordNodes(LookEngine& engine, const LookPlan& plan, RunRecording& run) {
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const LookNode& node = plan.nodes[i];
        NodeStep step;
        step.index = i;
        step.node = &node;
        step.inputs = i < plan.inputs.size() ? &plan.inputs[i] : nullptr;
        step.strands = detail::nodeCounts(engine, node).strands;
        step.w = inputSlot(run, node.input);
        step.q = inputSlot(run, node.input2);
        step.block = detail::fillNodeBlock(engine, plan, i, run);
        detail::addFieldPrograms(engine, run, step);
        if (node.kind != kindNumber(LookKind::Width) && node.kind != kindNumber(LookKind::Merge)) {
            // The last node that yields points writes straight into the final slot, which saves a
            // copy at the end. The others get a slot that is neither of their inputs' concern once
            // its last reader is done.
            step.result = static_cast<int64_t>(i) == run.lastPointsNode
                              ? run.finalSlot
                              : run.freeResultSlot(i, step.w, step.q);
            // Three floats per point. positions is left out because recordEnding binds it with the
            // targets.
            if (step.result != slot::positions)
                engine.reserveBuffer(step.result, 12 * engine.pointCount);
        }
        detail::addKindCommands(engine, plan, run, step);
        detail::addAffect(engine, plan, run, step);
        // Stored after the kind and affect commands, which both work on step, so that later nodes
        // find the slot the result ends in.
        run.nodeSlot[i] = step.result;
    }
}

// Binds the targets and records what fills them from the last result: the points copied when
// no node wrote any, Lines, Gather with a shown-points list, the uv-widths and the texture.
void recordEnding(LookEngine& engine, const LookPlan& plan, RunRecording& run, bool all,
                  const LookTargets& targets) {
    const bool listed = !engine.shownPoints.empty();
    const uint64_t strands = engine.strandCount;
    const uint64_t points = engine.pointCount;
    const uint64_t strandGroups = detail::ceilDiv(strands, 64);
    const uint64_t pointGroups = detail::ceilDiv(points, 256);
    const bool perPoint = engine.pointsMode;
    // An empty plan leaves the uploaded points as the result, and so do nodes that wrote no
    // points.
    int32_t w = plan.nodes.empty() ? slot::points : run.nodeSlot.back();
    engine.targetsBound =
        engine.bindTargets(targets, all, 12 * engine.targetCount, 8 * engine.targetCount);
    // Without a list nothing else would fill positions in this case. With one, Gather can read the
    // uploaded points directly.
    if (!listed && w == slot::points) {
        run.copy(slot::points, slot::positions, 0);
        w = slot::positions;
    }
    // Set before Gather, so it names the buffer with the points of all strands. That is the one
    // runBranch's callers borrow from a sibling.
    engine.resultSlot = w;
    if (all) {
        LookBindings b;
        b.in = w;
        b.out = listed ? slot::fullNormals : slot::normals;
        b.out2 = listed ? slot::fullTangents : slot::tangents;
        b.out3 = listed ? slot::fullSides : slot::sides;
        // Lines works on all points even when only some are shown, so its output needs full-size
        // buffers before Gather picks from them.
        if (listed) {
            for (const int full : {slot::fullNormals, slot::fullTangents, slot::fullSides})
                engine.reserveBuffer(full, 12 * points);
        }
        run.dispatch(perPoint ? kernel::LinesPoints : kernel::Lines, b,
                     perPoint ? pointGroups : strandGroups, timing::lines,
                     countsBlock(strands, engine.uniformCount, points));
    }
    // Counted in target points, not in all points: 300 shown out of 1000 take 2 groups of 256.
    const uint64_t targetGroups = detail::ceilDiv(engine.targetCount, 256);
    if (listed) {
        LookBlock block = countsBlock(strands, 0, engine.targetCount);
        block.flag[0] = all ? 1u : 0u;
        LookBindings b;
        b.in = w;
        b.out = slot::positions;
        b.aux0 = slot::shownPoints;
        if (all) {
            b.out2 = slot::normals;
            b.out3 = slot::tangents;
            b.aux1 = slot::fullNormals;
            b.aux2 = slot::fullTangents;
        }
        run.dispatch(kernel::Gather, b, targetGroups, timing::finalPass, block);
        if (all) {
            // The first pass carries positions, normals and tangents. The sides go in a second one
            // with the flag at 0, which moves a single buffer.
            block.flag[0] = 0;
            LookBindings sides;
            sides.in = slot::fullSides;
            sides.out = slot::sides;
            sides.aux0 = slot::shownPoints;
            run.dispatch(kernel::Gather, sides, targetGroups, timing::finalPass, block);
        }
        w = slot::positions;
    }
    const bool widths = makesWidths(plan.nodes);
    // All three are needed: a node that makes widths, a target that asks for them and a buffer to
    // write to.
    engine.uvWidthsWritten = widths && targets.uvWidths && engine.hasBuffer(slot::uvWidths);
    if (engine.uvWidthsWritten) {
        LookBlock block = countsBlock(strands, 0, engine.targetCount);
        block.flag[0] = listed ? 1u : 0u;
        LookBindings b;
        b.in = slot::madeWidths;
        b.out = slot::uvWidths;
        b.aux0 = listed ? slot::shownPoints : -1;
        run.dispatch(kernel::UvWidths, b, targetGroups, timing::finalPass, block);
    }
    if (targets.pointTexture) {
        if (targets.textureWidth <= 0)
            detail::failPreview("the point texture's width is 0");
        LookBlock block = countsBlock(strands, engine.uniformCount, points);
        block.flag[0] = static_cast<uint32_t>(targets.textureWidth);
        LookBindings b;
        b.in = w;
        // Widths made by the plan's nodes take the place of the uploaded ones.
        b.aux0 = widths ? slot::madeWidths : slot::widths;
        b.image = 1;
        run.dispatch(perPoint ? kernel::PointsTexturePoints : kernel::PointsTexture, b,
                     perPoint ? pointGroups : strandGroups, timing::pointTexture, block);
    }
}

// Grid word 17 gathers the overflow bits of every pass: blocks dropped because more were marked
// than reserved. Such a run is wrong, so it must not pass as a preview.
void checkGridOverflow(LookEngine& engine, const RunRecording& run) {
    constexpr uint64_t overflowWord = 17;
    for (const std::size_t i : run.gridNodes) {
        // Word 17 is the last one wanted, so 18 words or 72 bytes are read back from each grid
        // node.
        const std::vector<uint8_t> words =
            engine.readBuffer(slot::nodeBuffer(static_cast<int>(i), 1), 4 * (overflowWord + 1));
        uint32_t overflow = 0;
        // Copied out because the buffer is read back as bytes.
        std::memcpy(&overflow, words.data() + 4 * overflowWord, 4);
        if (overflow != 0)
            detail::failPreview("the hair grid needs more blocks than were reserved");
    }
}

} // namespace

void LookEngine::run(const LookPlan& plan, bool all, const LookTargets& targets) {
    if (!strands)
        detail::failPreview("no strands uploaded");
    const bool listed = !shownPoints.empty();
    if (listed && targets.pointTexture)
        detail::failPreview("a point texture of strands with hidden ones");
    const uint64_t needed = neededKernels(plan);
    // Bit k of the mask stands for kernel k: a mask of 5 readies kernels 0 and 2.
    for (int k = 0; k < kernelCount; ++k) {
        if ((needed >> k) & 1u)
            kernelReady(k, true);
    }
    // Must come before the recording, which reads the program headers that this fills or clears.
    prepareInputs(plan);
    targetCount = listed ? shownPoints.size() : pointCount;
    // The mark is the generation plus one, so generation 0 is stored as 1 and differs from a mark
    // of 0. The list is sent again only after a new upload generation or a reset of the mark.
    if (listed && shownUploaded != uploadGeneration + 1) {
        upload(slot::shownPoints, shownPoints.data(), 4 * shownPoints.size(), false);
        shownUploaded = uploadGeneration + 1;
    }
    RunRecording recording = startRecording(*this, plan, listed);
    recordNodes(*this, plan, recording);
    recordEnding(*this, plan, recording, all, targets);

    timestampCount = detail::executeRun(*this, recording, all, 12 * targetCount);
    // Noted only after the execution, so a run that throws earlier leaves the point strands to be
    // filled by the next one.
    if (!recording.commands.empty() && recording.commands.front().kernel == kernel::PointStrands)
        pointStrandsGeneration = uploadGeneration;
    for (const std::size_t i : recording.walkedNodes)
        nodeUploads[i].interpolate.walk.done = true;
    // Set only now: a run that fails after recording the centre pass never ran it.
    for (const std::size_t i : recording.curveNodes)
        nodeUploads[i].centresReady = true;
    timingsPending = true;
    lastTimings = LookTimings{};
    lastRunSlot = slot::positions;
    lastRunAll = all;
    // A parent engine reads this in borrowMergeBranch to decide whether there are widths to
    // borrow.
    lastRunMadeWidths = makesWidths(plan.nodes);
    // The overflow word is written by the grid passes, so it can be read only once they have been
    // executed.
    checkGridOverflow(*this, recording);
}

} // namespace velloran::gpu
