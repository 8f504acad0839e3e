/*
 * Turns a recorded run into GPU work in two passes over the same command list. The first pass
 * fixes each dispatch's group grid and writes its row length into the constant blocks. The second
 * submits copies and dispatches in recorded order. Both passes walk the blocks with a running
 * index, so the block order must match the command order: none for a copy, one for a plain
 * dispatch, two for a repeated one.
 */
#include "gpu/detail/executeRun.h"

#include "gpu/LookEngine.h"
#include "gpu/detail/RunRecording.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace velloran::gpu::detail {

namespace {

constexpr uint64_t maxRows = 65535;

struct Groups {
    uint32_t x = 0;
    uint32_t y = 0;
};

} // namespace

uint64_t executeRun(LookEngine& engine, RunRecording& run, bool all, uint64_t targetBytes) {
    std::vector<Groups> groups(run.commands.size());
    uint64_t consumed = 0;
    for (std::size_t c = 0; c < run.commands.size(); ++c) {
        const LookCommand& command = run.commands[c];
        if (command.copy)
            continue;
        const uint64_t n = command.groups;
        const uint64_t x = std::min(n, engine.maxGroups);
        // Rounds up so that the last, partly filled row is still dispatched. With 150000 groups
        // and a maxGroups of 65535, x is 65535 and y is 3. Zero groups make x zero too, so the
        // test also avoids dividing by zero.
        const uint64_t y = n == 0 ? 0 : (n + x - 1) / x;
        if (y > maxRows)
            throw std::runtime_error("GPU preview: more points than a dispatch takes");
        groups[c] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
        // Both blocks of a repeated dispatch need the row length. The bound in the loop keeps the
        // writes inside the vector, and a shortage of blocks is reported after the loop.
        const uint64_t taken = command.repeat > 0 ? 2 : 1;
        for (uint64_t b = consumed; b < consumed + taken && b < run.blocks.size(); ++b)
            run.blocks[b].dispatch[0] = static_cast<uint32_t>(x);
        consumed += taken;
    }
    if (consumed != run.blocks.size())
        throw std::runtime_error("GPU preview: the dispatches' constants are out of step");

    const uint64_t pointBytes = 12 * engine.pointCount;
    engine.saveState();
    engine.uploadConstants(run.blocks.data(), run.blocks.size(), sizeof(LookBlock));
    engine.timingEntries.clear();
    engine.timestamp(0);
    uint64_t t = 1;
    uint64_t block = 0;
    for (std::size_t c = 0; c < run.commands.size(); ++c) {
        const LookCommand& command = run.commands[c];
        if (command.copy) {
            const uint64_t target = command.copyTargetOffset;
            // A negative source offset means that the source is read at the target's offset.
            const uint64_t source = command.copySourceOffset < 0
                                        ? target
                                        : static_cast<uint64_t>(command.copySourceOffset);
            engine.copyBuffer(command.copySource, command.copyTarget,
                              command.copyBytes != 0 ? command.copyBytes : pointBytes, source,
                              target);
        } else if (command.repeat > 0) {
            engine.dispatchRepeated(command.kernel, block, command.bindings, groups[c].x,
                                    groups[c].y, command.repeat);
            block += 2;
        } else {
            engine.dispatch(command.kernel, block, command.bindings, groups[c].x, groups[c].y);
            block += 1;
        }
        // An untimed command writes no timestamp, so its time falls into the interval of the next
        // timed one.
        if (command.category != timing::none) {
            engine.timingEntries.push_back({command.category, t - 1, t});
            engine.timestamp(t);
            ++t;
        }
    }
    if (!engine.targetsBound)
        engine.publishTargets(all, targetBytes);
    // The closing interval is recorded even when nothing was published. Two timed commands give
    // timestamps 0 to 3, so 4 is returned.
    engine.timingEntries.push_back({timing::finalPass, t - 1, t});
    engine.timestamp(t);
    engine.restoreState(t + 1);
    return t + 1;
}

} // namespace velloran::gpu::detail
