/*
 * Hands a channel of an earlier result to a new output, either by copying or by taking its array.
 * After a move the earlier result no longer serves as a source for that channel.
 */
#include "operators/look/reuseChannel.h"

#include "strands/StrandSet.h"

namespace velloran {

std::vector<float>* reuseChannel(StrandSet& output, const std::string& name, bool perPoint,
                                 const StrandSet& previous, bool handedOver) {
    if (!handedOver)
        return perPoint ? output.copyPointChannelFrom(name, previous)
                        : output.copyStrandChannelFrom(name, previous);
    // Moving saves copying (and faulting in) a whole channel for a run that redoes 1 % of it.
    auto& from = const_cast<StrandSet&>(previous);
    StrandSet::ChannelMap& source = perPoint ? from.pointChannels : from.strandChannels;
    const auto found = source.find(name);
    const uint64_t count = perPoint ? output.pointCount() : output.strandCount();
    // Checked before the output's map is indexed, because operator[] would otherwise create an
    // empty channel even on failure.
    if (found == source.end() || found->second.values.get().size() != count)
        return nullptr;
    StrandSet::Channel& channel = (perPoint ? output.pointChannels : output.strandChannels)[name];
    channel.defaultValue = found->second.defaultValue;
    return &channel.values.takeFrom(found->second.values);
}

} // namespace velloran
