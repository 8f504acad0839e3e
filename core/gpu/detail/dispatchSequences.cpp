/*
 * Turns one planned node into recorded GPU commands: field programs, then the kernels of its kind,
 * then the blend of its affect. Each sequence copies the node block, sets the flags its kernel
 * needs, binds the node's slots and appends to the RunRecording; nothing is dispatched here,
 * though buffers are reserved on the engine. The kind's commands must be recorded before the
 * affect, which uses step.result, step.widthsBefore and the last command's category.
 * run.madeWidths carries from node to node whether slot 7 holds widths, so nodes must be recorded
 * in plan order.
 */
#include "gpu/detail/dispatchSequences.h"

#include "gpu/ClumpInputs.h"
#include "gpu/CollideInputs.h"
#include "gpu/CurlInputs.h"
#include "gpu/FlowInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/LookSlots.h"
#include "gpu/MeshCutInputs.h"
#include "gpu/RootInputs.h"
#include "gpu/TieInputs.h"
#include "gpu/detail/RunRecording.h"
#include "gpu/detail/ceilDiv.h"
#include "gpu/detail/failPreview.h"
#include "gpu/detail/hairGridSequence.h"
#include "gpu/detail/nodeCounts.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace velloran::gpu::detail {

namespace {

// The bits of the float nearest 1/31. Twist puts them in its block through bit_cast, so the kernel
// gets exactly this value.
constexpr uint32_t oneThirtyFirst = 0x3d042108u;
constexpr uint32_t coilByWidth = 3;

// One group per 64 strands, rounded up: 1000 strands make 16 groups. Only for kernels that take
// strands 64 at a time; Interpolate, Smooth and the axes kernels count their groups differently.
uint64_t strandGroups(const LookEngine& engine) { return ceilDiv(engine.strandCount, 64); }

uint64_t pointGroups(const LookEngine& engine) { return ceilDiv(engine.pointCount, 256); }

// The slot of the node's own k-th buffer. What k holds differs by kind: buffer 1 is the centres
// for Clump but the axes for Twist, and buffer 4 of a Tie is the tail that later nodes look up.
int32_t buffer(const NodeStep& step, int k) {
    return slot::nodeBuffer(static_cast<int>(step.index), k);
}

// Needs step.result to be chosen already. Width and Merge do not call it, as they pick their
// result themselves.
LookBindings inOut(const NodeStep& step) {
    LookBindings b;
    b.in = step.w;
    b.out = step.result;
    return b;
}

// The node's main dispatch, timed as its kind.
void addMain(RunRecording& run, const NodeStep& step, int32_t kernel, uint64_t groups,
             const LookBindings& bindings, const LookBlock& block) {
    // The kind number as category is also what addAffect looks for on the last command, so a
    // node's main dispatch should be its last one.
    run.dispatch(kernel, bindings, groups, static_cast<int32_t>(step.node->kind), block);
}

void addMain(RunRecording& run, const NodeStep& step, int32_t kernel, uint64_t groups,
             const LookBindings& bindings) {
    addMain(run, step, kernel, groups, bindings, step.block);
}

// The first record of the node's second strand-data block, for kinds that own two.
uint32_t secondBlock(const LookEngine& engine, const NodeStep& step) {
    // With a first block of 3 and 1000 strands the second block starts at record (3 + 1) * 1000 =
    // 4000.
    return static_cast<uint32_t>((engine.firstBlocks[step.index] + 1) * engine.strandCount);
}

void addInterpolate(LookEngine& engine, RunRecording& run, const NodeStep& step) {
    const bool clearance = step.block.flag[3] == 1;
    LookBindings b = inOut(step);
    b.aux0 = buffer(step, 0);
    b.aux1 = buffer(step, 1);
    b.aux2 = clearance ? buffer(step, 2) : -1;
    // Field programs that read the source bind this same slot, so Interpolate fills it only when
    // the run has reserved it.
    b.out3 = run.influenceReserved ? slot::influence : -1;
    // The group size depends on flags[0]: up to 32 a group takes 4 strands, above that 2, so 1000
    // strands need 250 or 500 groups.
    const uint64_t strandsPerGroup = step.node->flags[0] <= 32 ? 4 : 2;
    addMain(run, step, kernel::Interpolate, ceilDiv(engine.strandCount, strandsPerGroup), b);
    if (!clearance)
        return;
    // The second pass works on the result the main dispatch has just written, so it must follow
    // it. Its extra output takes 12 bytes a point, and the node is noted in walkedNodes.
    engine.reserveBuffer(buffer(step, 4), 12 * engine.pointCount);
    LookBlock block = step.block;
    block.flag2[1] = engine.nodeUploads[step.index].interpolate.walk.partial ? 1u : 0u;
    LookBindings c;
    c.out = step.result;
    c.out3 = buffer(step, 4);
    c.aux0 = buffer(step, 0);
    c.aux1 = buffer(step, 1);
    c.aux2 = buffer(step, 2);
    run.dispatch(kernel::Clearance, c, strandGroups(engine), timing::clearance, block);
    run.walkedNodes.push_back(step.index);
}

// Leaves the final centres in buffer 1, where Clump reads them, in up to three passes. Without
// sharing a single Centers pass does it all. With sharing, Centers writes raw centres to buffer 5,
// Share turns them into buffer 1, and a second Centers pass applies what `pre` asks for in place.
// Centres given as curves are in buffer 1 from the start and need a pass only for `pre`.
void addClumpCentres(LookEngine& engine, RunRecording& run, const NodeStep& step,
                     const ClumpInputs& c) {
    const uint64_t count = c.centerCount;
    if (count == 0)
        return;
    const LookNode& node = *step.node;
    const bool curves = c.centerCurves != nullptr;
    // Sharing needs at least two centres, a share table and a positive values2[2]; centres given
    // as curves never share.
    const bool share = !curves && c.shareTable && node.values2[2] > 0.0f && count >= 2;
    const bool pre = node.values[2] > 0.0f || node.values[3] > 0.0f;
    const uint64_t groups = ceilDiv(count, 64);
    const auto counted = static_cast<uint32_t>(count);
    // Given curves are processed in place, so a second pass over centres already marked ready
    // would apply `pre` twice; centresReady prevents that. Centres taken from points are computed
    // on every recording.
    if (!curves || (pre && !engine.nodeUploads[step.index].centresReady)) {
        LookBlock block = step.block;
        block.flag[0] = counted;
        // With sharing, `pre` has to wait until Share has run, so it is left off here and set in
        // the third pass.
        block.flag[1] = pre && !share ? 1u : 0u;
        block.flag[2] = curves ? 1u : 0u;
        LookBindings b;
        b.in = step.w;
        // When the centres come from a run of their own, their points and strand offsets replace
        // the node's input.
        if (!curves && c.centersRun) {
            b.in = buffer(step, 6);
            b.offsets = buffer(step, 7);
        }
        b.out = share ? buffer(step, 5) : buffer(step, 1);
        if (!curves)
            b.aux0 = buffer(step, 2);
        run.dispatch(kernel::Centers, b, groups, timing::none, block);
        if (curves)
            run.curveNodes.push_back(step.index);
    }
    if (!share)
        return;
    LookBlock shared = step.block;
    shared.flag[0] = counted;
    LookBindings s;
    s.in = buffer(step, 5);
    s.aux0 = buffer(step, 4);
    s.out = buffer(step, 1);
    run.dispatch(kernel::Share, s, groups, timing::none, shared);
    if (!pre)
        return;
    // Flag 2 is the mode also used for given curves: no input points are bound and buffer 1 is
    // reworked where it lies.
    LookBlock again = step.block;
    again.flag[0] = counted;
    again.flag[1] = 1;
    again.flag[2] = 1;
    LookBindings a;
    a.out = buffer(step, 1);
    run.dispatch(kernel::Centers, a, groups, timing::none, again);
}

void addClump(LookEngine& engine, RunRecording& run, const NodeStep& step) {
    // The centres have to be recorded before Clump, which reads them from buffer 1. A node without
    // clump inputs still gets its main dispatch.
    if (step.inputs && step.inputs->clump)
        addClumpCentres(engine, run, step, *step.inputs->clump);
    LookBindings b = inOut(step);
    b.aux0 = buffer(step, 0);
    b.aux1 = buffer(step, 1);
    addMain(run, step, kernel::Clump, strandGroups(engine), b);
}

// The octave count is clamped to the CPU Noise's 1 to 8: 0 would divide 0 by 0 in the kernel,
// and a NaN drag floors to 2^31 octaves read past the block's eight seeds.
void addNoise(const LookEngine& engine, RunRecording& run, const NodeStep& step) {
    // In points mode Noise runs per point unless flags[1] and flags[2] are both set; then it stays
    // on the strand kernel. Kernel and group count must switch together: 10,000 points are 40
    // groups of 256, while 1000 strands are 16 groups of 64.
    const bool perPoint =
        engine.pointsMode && !(step.node->flags[1] != 0 && step.node->flags[2] != 0);
    LookBlock block = step.block;
    block.flag[0] = std::clamp<uint32_t>(block.flag[0], 1, 8);
    addMain(run, step, perPoint ? kernel::NoisePoints : kernel::Noise,
            perPoint ? pointGroups(engine) : strandGroups(engine), inOut(step), block);
}

void addCurl(const LookEngine& engine, RunRecording& run, const NodeStep& step) {
    const LookNode& node = *step.node;
    const CurlInputs* clumps = step.inputs ? step.inputs->curl.get() : nullptr;
    if (node.flags[2] != 0 && !clumps)
        detail::failPreview("Curl's clumps missing");
    LookBlock block = step.block;
    LookBindings b = inOut(step);
    // Widths made earlier in this run exist only in slot 7, so a coil by width must read them
    // there. They take the aux0 binding that the clump data would use, which is why the two cannot
    // be combined; flag[3] marks the case.
    if (node.flags[0] == coilByWidth && run.madeWidths) {
        if (clumps)
            detail::failPreview("a coil by clump on widths the run makes");
        block.flag[3] = 1;
        b.aux0 = slot::madeWidths;
    } else if (clumps) {
        // CurlAxes fills buffer 3 for the main dispatch below and so comes first. It takes two
        // clumps a group, 5 clumps making 3 groups; with no clumps it is skipped.
        if (clumps->clumpCount != 0) {
            LookBlock axes = step.block;
            axes.flag[0] = static_cast<uint32_t>(clumps->clumpCount);
            LookBindings a;
            a.in = step.w;
            a.out = buffer(step, 3);
            a.aux0 = buffer(step, 1);
            a.aux1 = buffer(step, 2);
            run.dispatch(kernel::CurlAxes, a, ceilDiv(clumps->clumpCount, 2), timing::none, axes);
        }
        b.aux0 = buffer(step, 0);
        b.aux1 = buffer(step, 3);
        b.aux2 = buffer(step, 2);
    }
    addMain(run, step, kernel::Curl, strandGroups(engine), b, block);
}

// A Width keeps its input points and writes the widths into slot 7; with an affect over widths
// an earlier Width made, those widths are kept aside for the blend.
void addWidth(LookEngine& engine, RunRecording& run, NodeStep& step) {
    const LookNode& node = *step.node;
    const uint64_t widthBytes = 4 * engine.pointCount;
    step.widthsBefore = slot::widths;
    // Slot 7 is about to be overwritten, so the copy has to be recorded before the Width dispatch.
    // The condition matches addAffect, which blends widths only when pointWidths is set; without
    // earlier made widths the blend starts from slot::widths.
    if (node.affectUsed && node.pointWidths && run.madeWidths) {
        engine.reserveBuffer(buffer(step, 0), widthBytes);
        run.copy(slot::madeWidths, buffer(step, 0), widthBytes);
        step.widthsBefore = buffer(step, 0);
    }
    engine.reserveBuffer(slot::madeWidths, widthBytes);
    // The points pass through untouched: the next node reads the same slot this one read.
    step.result = step.w;
    LookBindings b;
    b.in = step.w;
    b.out = slot::madeWidths;
    const bool perPoint = engine.pointsMode;
    addMain(run, step, perPoint ? kernel::WidthPoints : kernel::Width,
            perPoint ? pointGroups(engine) : strandGroups(engine), b);
    // From here on Curl, Merge and later Width nodes take the widths from slot 7 instead of the
    // uploaded ones.
    run.madeWidths = true;
}

void addCollide(LookEngine& engine, RunRecording& run, const NodeStep& step) {
    const CollideInputs* collide = step.inputs ? step.inputs->collide.get() : nullptr;
    LookBlock block = step.block;
    block.flag[2] = collide ? collide->fromInput2 : 0u;
    LookBindings b = inOut(step);
    b.aux2 = buffer(step, 0);
    // Written as a negated comparison so that a NaN also takes the single pass.
    if (!(step.node->values2[1] > 0.0f)) {
        addMain(run, step, kernel::Collide, strandGroups(engine), b, block);
        return;
    }
    // Smoothing takes two passes. The first leaves one 4-byte value per strand in buffer 1; the
    // second, marked by flag[1], is bound to the same input and reads those values. Only the
    // second is timed as the kind, and the minimum of 4 bytes keeps the buffer from being empty at
    // zero strands.
    engine.reserveBuffer(buffer(step, 1), std::max<uint64_t>(4, 4 * engine.strandCount));
    LookBindings first = b;
    first.out2 = buffer(step, 1);
    run.dispatch(kernel::Collide, first, strandGroups(engine), timing::none, block);
    LookBlock second = block;
    second.flag[1] = 1;
    LookBindings smoothed = b;
    smoothed.aux0 = buffer(step, 1);
    addMain(run, step, kernel::Collide, strandGroups(engine), smoothed, second);
}

void addBlend(const LookEngine& engine, RunRecording& run, const NodeStep& step) {
    LookBindings b = inOut(step);
    b.aux0 = step.q;
    const bool perPoint = engine.pointsMode;
    addMain(run, step, perPoint ? kernel::BlendPoints : kernel::Blend,
            perPoint ? pointGroups(engine) : strandGroups(engine), b);
}

// Whether a later node reads this Tie's tail channel: a Tie continuing it, or an affect mapped
// from it.
bool tailReadLater(const LookPlan& plan, std::size_t i) {
    const auto self = static_cast<int64_t>(i);
    // Looks only at nodes after i. The inputs and mapped fields may be shorter than the node list,
    // so both are checked against their own size. Slot 2 of a node's mapped fields is its affect.
    for (std::size_t j = i + 1; j < plan.nodes.size(); ++j) {
        const TieInputs* tie = j < plan.inputs.size() ? plan.inputs[j].tie.get() : nullptr;
        if (plan.nodes[j].kind == kindNumber(LookKind::Tie) && tie && tie->tailSource == self)
            return true;
        if (j < plan.mapped.fields.size() && plan.mapped.fields[j].slots[2].tieStep == self)
            return true;
    }
    return false;
}

void addTie(LookEngine& engine, const LookPlan& plan, RunRecording& run, const NodeStep& step) {
    const TieInputs* tie = step.inputs ? step.inputs->tie.get() : nullptr;
    // failPreview must not return: the code below reads through tie unchecked.
    if (!tie)
        detail::failPreview("Tie's inputs missing");
    int32_t tail = -1;
    // The tail this Tie continues: the one an earlier Tie kept in its buffer 4, else the uploaded
    // values in buffer 5, else none. An earlier Tie keeps its tail because tailReadLater finds
    // this node's tailSource.
    if (tie->tailSource >= 0)
        tail = slot::nodeBuffer(static_cast<int>(tie->tailSource), 4);
    else if (tie->tailValues)
        tail = buffer(step, 5);
    const bool keep = step.node->flags[0] != 0 && tailReadLater(plan, step.index);
    LookBlock block = step.block;
    // Clears bit 1 alone when no tail is kept, so a flag of 3 becomes 1 and the kernels' flag
    // agrees with the missing out2 binding of TieLay.
    if (!keep)
        block.flag[0] &= ~2u;
    engine.reserveBuffer(buffer(step, 2), 384);
    engine.reserveBuffer(buffer(step, 3), std::max<uint64_t>(16, 544 * engine.strandCount));
    if (keep)
        engine.reserveBuffer(buffer(step, 4), std::max<uint64_t>(4, 4 * engine.pointCount));
    // The three passes feed each other and cannot be reordered: TieFrame, a single group, fills
    // buffer 2; TieRoute reads it and fills buffer 3 per strand; TieLay reads both and writes the
    // points. The continued tail is aux1, out2 and out3 in turn, while TieLay's own out2 is the
    // new tail.
    LookBindings frame;
    frame.in = step.w;
    frame.out = buffer(step, 2);
    frame.aux0 = buffer(step, 1);
    frame.aux1 = tail;
    run.dispatch(kernel::TieFrame, frame, 1, timing::none, block);
    LookBindings route;
    route.in = step.w;
    route.out = buffer(step, 3);
    route.out2 = tail;
    route.aux0 = buffer(step, 1);
    route.aux1 = buffer(step, 2);
    route.aux2 = buffer(step, 0);
    run.dispatch(kernel::TieRoute, route, strandGroups(engine), timing::none, block);
    LookBindings lay = inOut(step);
    lay.out2 = keep ? buffer(step, 4) : -1;
    lay.out3 = tail;
    lay.aux0 = buffer(step, 3);
    lay.aux1 = buffer(step, 2);
    lay.aux2 = buffer(step, 0);
    addMain(run, step, kernel::TieLay, strandGroups(engine), lay, block);
}

void addTwist(const LookEngine& engine, RunRecording& run, const NodeStep& step) {
    const TwistInputs* twist = step.inputs ? step.inputs->twist.get() : nullptr;
    const bool axes = twist && twist->axes;
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge group
    // count.
    const uint64_t axisCount =
        twist ? static_cast<uint64_t>(std::max<int64_t>(0, twist->axisCount)) : 0;
    LookBlock block = step.block;
    block.flag[0] = axes ? 1u : 0u;
    block.flag[1] = static_cast<uint32_t>(axisCount);
    block.value2[0] = std::bit_cast<float>(oneThirtyFirst);
    // Axes that were not supplied are computed into buffer 1, which Twist reads next. Two axes go
    // in a group, so 7 axes take 4 groups.
    if (twist && !axes && axisCount > 0) {
        LookBindings a;
        a.in = step.w;
        a.out = buffer(step, 1);
        a.aux0 = buffer(step, 2);
        run.dispatch(kernel::TwistAxes, a, ceilDiv(axisCount, 2), timing::none, block);
    }
    LookBindings b = inOut(step);
    b.aux0 = buffer(step, 0);
    b.aux1 = buffer(step, 1);
    addMain(run, step, kernel::Twist, strandGroups(engine), b, block);
}

void addRestoreLength(const LookEngine& engine, RunRecording& run, const NodeStep& step) {
    LookBindings b = inOut(step);
    // Mode 2 uses no reference. Otherwise the reference is the node's own, in buffers 0 and 1,
    // when it has no second input, or the points in step.q, for which aux1 stays unbound.
    if (step.node->flags[0] != 2) {
        const bool ownReference = step.node->input2 == -1;
        b.aux0 = ownReference ? buffer(step, 0) : step.q;
        b.aux1 = ownReference ? buffer(step, 1) : -1;
    }
    addMain(run, step, kernel::RestoreLength, strandGroups(engine), b);
}

void addFlow(const LookEngine& engine, RunRecording& run, const NodeStep& step) {
    const FlowInputs* flow = step.inputs ? step.inputs->flow.get() : nullptr;
    if (!flow)
        detail::failPreview("Flow's field missing");
    LookBlock block = step.block;
    block.flag[0] = flow->hasFlow ? 1u : 0u;
    block.flag[1] = static_cast<uint32_t>(flow->vertexCount);
    block.flag[2] = static_cast<uint32_t>(flow->arrowCount);
    block.flag2[0] = static_cast<uint32_t>(flow->sinkCount);
    block.flag2[1] = flow->scalpField ? 1u : 0u;
    LookBindings b = inOut(step);
    b.aux0 = buffer(step, 0);
    b.aux1 = buffer(step, 1);
    b.aux2 = buffer(step, 2);
    addMain(run, step, kernel::Flow, strandGroups(engine), b, block);
}

void addMeshCut(const LookEngine& engine, RunRecording& run, const NodeStep& step) {
    const MeshCutInputs* cut = step.inputs ? step.inputs->meshCut.get() : nullptr;
    LookBlock block = step.block;
    // Missing inputs are allowed here, unlike for Tie and Flow: the flag then tells the kernel
    // there is no tree.
    block.flag[1] = cut && cut->bvh ? 1u : 0u;
    LookBindings b = inOut(step);
    b.aux0 = buffer(step, 0);
    addMain(run, step, kernel::MeshCut, strandGroups(engine), b, block);
}

// A Merge keeps input a's points (strands before a) and puts input b's after them: its branch
// run's points, or the uploaded ones. It writes in place unless it is the last points node or
// would write the uploaded points.
void addMerge(LookEngine& engine, RunRecording& run, NodeStep& step) {
    const uint64_t strands = engine.strandCount;
    const uint64_t points = engine.pointCount;
    // flags is read as signed, so a negative count stored in it means no strands from input a. The
    // min below keeps the offset lookup inside the table when the count exceeds the strands.
    const uint64_t inputA = static_cast<int32_t>(step.node->flags[0]) < 0 ? 0 : step.node->flags[0];
    // The point where input b starts. With strands of 4 points, 3 in all and 2 from input a, q is
    // 8: a's points fill bytes 0 to 95 and b's 48 bytes follow at offset 96.
    const uint64_t q = engine.strands->offsets.get()[std::min(strands, inputA)];
    const bool branch = step.inputs && step.inputs->branchRun;
    const bool last = static_cast<int64_t>(step.index) == run.lastPointsNode;
    int32_t result = step.w;
    // Input a's points need copying only when the result moves to another slot; in place they
    // already lie where they belong. The free slot is asked for with step.w as both inputs, since
    // a Merge reads no second slot.
    if ((last && step.w != run.finalSlot) || (branch && step.w == slot::points)) {
        result = last ? run.finalSlot : run.freeResultSlot(step.index, step.w, step.w);
        if (result != slot::positions)
            engine.reserveBuffer(result, 12 * points);
        if (q > 0)
            run.copy(step.w, result, 12 * q);
    }
    if (q < points) {
        // A branch's buffer starts with its own first point, hence source offset 0. The uploaded
        // points are laid out like the result, so there the source offset follows the target's.
        if (branch)
            run.copy(buffer(step, 0), result, 12 * (points - q), 12 * q, 0);
        else
            run.copy(slot::points, result, 12 * (points - q), 12 * q);
    }
    const LookEngine* sibling = engine.nodeSiblings[step.index].get();
    const bool branchWidths = branch && sibling && sibling->lastRunMadeWidths;
    // Widths need merging once either side has made some. If only the branch did, input a's part
    // is first filled from the uploaded widths; if only this run did, input b's part comes from
    // them. Otherwise slot 7 would hold stale values for one side.
    if (branchWidths || run.madeWidths) {
        if (!run.madeWidths) {
            engine.reserveBuffer(slot::madeWidths, 4 * points);
            if (q > 0)
                run.copy(slot::widths, slot::madeWidths, 4 * q);
        }
        if (q < points) {
            if (branchWidths)
                run.copy(buffer(step, 1), slot::madeWidths, 4 * (points - q), 4 * q, 0);
            else
                run.copy(slot::widths, slot::madeWidths, 4 * (points - q), 4 * q);
        }
        run.madeWidths = true;
    }
    step.result = result;
}

LookBindings withAux0(const NodeStep& step) {
    LookBindings b = inOut(step);
    b.aux0 = buffer(step, 0);
    return b;
}

LookBindings withAux01(const NodeStep& step) {
    LookBindings b = withAux0(step);
    b.aux1 = buffer(step, 1);
    return b;
}

} // namespace

// Records up to three field programs, one for each header of the node: node 4 owns headers 12 to
// 14. Inactive or absent headers record nothing.
void addFieldPrograms(LookEngine& engine, RunRecording& run, const NodeStep& step) {
    for (std::size_t j = 0; j < 3; ++j) {
        const std::size_t h = 3 * step.index + j;
        if (h >= engine.programHeaders.size() || !engine.programHeaders[h].active)
            continue;
        const ProgramHeader& header = engine.programHeaders[h];
        // slot::longest is one small buffer shared by all programs, so it is computed anew right
        // before each program that reads it.
        if (header.readsLongest) {
            engine.reserveBuffer(slot::longest, 16);
            LookBlock block;
            block.strandCount = static_cast<uint32_t>(step.strands);
            block.aux[0] = header.previewedOffset;
            block.aux[1] = header.previewedCount;
            LookBindings b;
            b.in = step.w;
            b.out = slot::longest;
            b.aux0 = slot::fieldPrograms;
            run.dispatch(kernel::Longest, b, 1, timing::none, block);
        }
        LookBlock block;
        block.strandCount = static_cast<uint32_t>(step.strands);
        // One bit for each optional input: a program reading shape and source gets 1 + 4 = 5. The
        // source and longest bits match the aux1 and aux2 bindings below.
        block.flag[0] = (header.readsShape ? 1u : 0u) | (header.readsLongest ? 2u : 0u) |
                        (header.readsSource ? 4u : 0u) | (header.readsLift ? 8u : 0u);
        // The second entry of the program's pair in fieldTable: for node 4 and program 2 this is
        // entry 29, which addAffect passes on as field[1].
        block.flag[1] = engine.fieldTable[6 * step.index + 2 * j + 1];
        block.aux = {header.codeOffset, header.codeCount, header.inputsOffset, header.inputCount};
        block.value2[0] = header.low;
        block.value2[1] = header.high;
        LookBindings b;
        b.in = step.w;
        b.out = slot::fields;
        b.aux0 = slot::fieldPrograms;
        b.aux1 = header.readsSource ? slot::influence : -1;
        b.aux2 = header.readsLongest ? slot::longest : -1;
        run.dispatch(kernel::Field, b, strandGroups(engine), timing::none, block);
    }
}

// Records the node's kernels by kind. step is not const because Width and Merge change its result,
// and Width its widthsBefore; the caller must use the step afterwards, not a copy taken before.
void addKindCommands(LookEngine& engine, const LookPlan& plan, RunRecording& run, NodeStep& step) {
    const uint64_t groups = strandGroups(engine);
    switch (static_cast<LookKind>(step.node->kind)) {
    case LookKind::Interpolate:
        addInterpolate(engine, run, step);
        break;
    case LookKind::Length:
        addMain(run, step, kernel::Length, groups, inOut(step));
        break;
    case LookKind::Clump:
        addClump(engine, run, step);
        break;
    case LookKind::Noise:
        addNoise(engine, run, step);
        break;
    case LookKind::Curl:
        addCurl(engine, run, step);
        break;
    case LookKind::Width:
        addWidth(engine, run, step);
        break;
    case LookKind::Part:
        addMain(run, step, kernel::Part, groups, withAux0(step));
        break;
    case LookKind::Gravity:
        addMain(run, step, kernel::Gravity, groups, inOut(step));
        break;
    case LookKind::Flyaway: {
        LookBlock block = step.block;
        block.table[2] = secondBlock(engine, step);
        addMain(run, step, kernel::Flyaway, groups, inOut(step), block);
        break;
    }
    case LookKind::Collide:
        addCollide(engine, run, step);
        break;
    case LookKind::Wind:
        addMain(run, step, kernel::Wind, groups, inOut(step));
        break;
    case LookKind::Blend:
        addBlend(engine, run, step);
        break;
    case LookKind::SelfCollide:
    case LookKind::Static:
        addHairGridCommands(engine, run, step);
        break;
    case LookKind::Tie:
        addTie(engine, plan, run, step);
        break;
    case LookKind::Bend:
        addMain(run, step, kernel::Bend, groups, withAux0(step));
        break;
    case LookKind::Direction:
        addMain(run, step, kernel::Direction, groups, withAux0(step));
        break;
    case LookKind::Transform: {
        LookBlock block = step.block;
        block.table[2] = secondBlock(engine, step);
        addMain(run, step, kernel::Transform, groups, withAux0(step), block);
        break;
    }
    case LookKind::Displace:
        addMain(run, step, kernel::Displace, groups, withAux0(step));
        break;
    case LookKind::Twist:
        addTwist(engine, run, step);
        break;
    case LookKind::Smooth:
        // Smooth gets one group per strand, not one per 64: 1000 strands make 1000 groups.
        addMain(run, step, kernel::Smooth, step.strands, inOut(step));
        break;
    case LookKind::RestoreLength:
        addRestoreLength(engine, run, step);
        break;
    case LookKind::BlendNeighbors:
        addMain(run, step, kernel::BlendNeighbors, groups, withAux01(step));
        break;
    case LookKind::Tangle:
        addMain(run, step, kernel::Tangle, groups, withAux0(step));
        break;
    case LookKind::Flow:
        addFlow(engine, run, step);
        break;
    case LookKind::Jiggle:
        addMain(run, step, kernel::Jiggle, groups, withAux01(step));
        break;
    case LookKind::MeshCut:
        addMeshCut(engine, run, step);
        break;
    case LookKind::Merge:
        addMerge(engine, run, step);
        break;
    default:
        detail::failPreview("a node this engine does not run");
    }
}

// Blends the node's result with what was there before it, by the affect. Tie is left out, as is a
// Width without point widths.
void addAffect(const LookEngine& engine, const LookPlan& plan, RunRecording& run,
               const NodeStep& step) {
    const LookNode& node = *step.node;
    const std::size_t i = step.index;
    const bool width = node.kind == kindNumber(LookKind::Width);
    // Several plan nodes can come from one graph node, and the blend is recorded once, after the
    // last of them. If nodes 4 to 6 share a graph node, only 6 records it, with r = 4: the
    // affect's field entries and the input to blend from are those of node 4.
    const bool endsRun = i + 1 == plan.nodes.size() || plan.nodes[i + 1].node != node.node;
    if (!node.affectUsed || node.kind == kindNumber(LookKind::Tie) || !endsRun ||
        (width && !node.pointWidths))
        return;
    const std::size_t r = run.runStart[i];
    const NodeCounts counts = nodeCounts(engine, node);
    LookBlock block;
    block.strandCount = static_cast<uint32_t>(counts.strands);
    block.uniformCount = static_cast<uint32_t>(engine.uniformCount);
    block.pointCount = static_cast<uint32_t>(counts.points);
    block.value[0] = node.affect;
    block.field[0] = engine.fieldTable[6 * r + 4];
    block.field[1] = engine.fieldTable[6 * r + 5];
    LookBindings b;
    if (r < plan.mapped.fields.size()) {
        const MappedParam& affect = plan.mapped.fields[r].slots[2];
        const int64_t tie = affect.tieStep;
        if (tie != -1) {
            // The tail must already be written when the Affect runs, so the node named has to be a
            // Tie earlier in the plan; its buffer 4 holds the tail.
            if (tie < 0 || tie >= static_cast<int64_t>(i) ||
                plan.nodes[tie].kind != kindNumber(LookKind::Tie))
                detail::failPreview("an affect read from a node that is no Tie before it");
            block.value[1] = affect.mapMin;
            block.value[2] = affect.mapMax;
            b.aux0 = slot::nodeBuffer(static_cast<int>(tie), 4);
            block.flag[0] = 1;
        }
    }
    const int64_t input = plan.nodes[r].input;
    // A negative input means the uploaded points; otherwise the input node must have run, so that
    // nodeSlot holds its slot.
    b.in = input < 0 ? slot::points : run.nodeSlot[input];
    // A Width changed only widths, so the blend goes into slot 7 against widthsBefore; for other
    // kinds it goes into the result's points.
    if (width) {
        b.out2 = slot::madeWidths;
        b.aux1 = step.widthsBefore;
        block.flag[1] = 1;
    } else {
        b.out = step.result;
        block.flag[2] = 1;
    }
    int32_t category = timing::none;
    const auto kind = static_cast<int32_t>(node.kind);
    // When the last command carries the kind's category, it moves to the Affect, so that the
    // kind's mark stays on the node's final command. Otherwise the Affect is left untimed.
    if (!run.commands.empty() && run.commands.back().category == kind) {
        run.commands.back().category = timing::none;
        category = kind;
    }
    run.dispatch(kernel::Affect, b, strandGroups(engine), category, block);
}

} // namespace velloran::gpu::detail
