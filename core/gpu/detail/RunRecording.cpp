/*
 * Appends to the two lists that describe a run, commands and blocks, and finds a scratch slot for
 * a node's result. A dispatch adds one block, a repeated dispatch two and a copy none, so the
 * lists do not match index for index: where a command's blocks start follows from the commands
 * before it.
 */
#include "gpu/detail/RunRecording.h"

#include "gpu/LookSlots.h"

#include <stdexcept>

namespace velloran::gpu::detail {

void RunRecording::dispatch(int32_t kernel, const LookBindings& bindings, uint64_t groups,
                            int32_t category, const LookBlock& block) {
    LookCommand command;
    command.kernel = kernel;
    command.bindings = bindings;
    command.groups = groups;
    command.category = category;
    commands.push_back(command);
    blocks.push_back(block);
}

void RunRecording::dispatchRepeated(int32_t kernel, const LookBindings& bindings, uint64_t groups,
                                    uint64_t count, int32_t category, const LookBlock& first,
                                    const LookBlock& second) {
    LookCommand command;
    command.kernel = kernel;
    command.bindings = bindings;
    command.groups = groups;
    command.category = category;
    command.repeat = count;
    commands.push_back(command);
    blocks.push_back(first);
    blocks.push_back(second);
}

void RunRecording::copy(int32_t source, int32_t target, uint64_t bytes, uint64_t targetOffset,
                        int64_t sourceOffset) {
    LookCommand command;
    command.kernel = LookCommand::copyKernel;
    command.copy = true;
    command.copySource = source;
    command.copyTarget = target;
    command.copyBytes = bytes;
    command.copyTargetOffset = targetOffset;
    command.copySourceOffset = sourceOffset;
    commands.push_back(command);
}

int32_t RunRecording::freeResultSlot(std::size_t i, int32_t w, int32_t q) const {
    for (const int32_t candidate : {slot::scratch0, slot::scratch1, slot::scratch2}) {
        if (candidate == w || candidate == q)
            continue;
        bool live = false;
        // A result is still held at its last reader, hence >=: with lastReader 3 it blocks its
        // slot for node 3 and frees it for node 4. A node that has not run has slot -1 and blocks
        // nothing.
        for (std::size_t j = 0; j < i && !live; ++j)
            live = nodeSlot[j] == candidate && lastReader[j] >= i;
        if (!live)
            return candidate;
    }
    throw std::runtime_error("GPU preview: no buffer free for a node's result");
}

} // namespace velloran::gpu::detail
