/*
 * Compiles script text into a program held by shared pointer, then answers queries about what that
 * program reads and writes. Copies of a Script share one program, and the queries check for an
 * empty Script before reading it.
 */
#include "expression/Script.h"

#include "expression/ExpressionError.h"
#include "expression/detail/ScriptImpl.h"

namespace velloran {

namespace {

bool isWritesEntry(const std::string& entry) {
    // The prefix has 8 characters, so the size test demands a name after it: "channel.a" passes,
    // "channel." alone does not.
    return entry == "P" || entry == "width" || entry == "color" ||
           (entry.size() > 8 && entry.compare(0, 8, "channel.") == 0);
}

std::vector<std::string> channelsWrittenBy(const Script::Impl* impl, bool pointBlock) {
    std::vector<std::string> names;
    if (!impl)
        return names;
    // Slots that are only read are skipped, and the flag picks the block whose writes are listed.
    for (const detail::ScriptChannelSlot& slot : impl->program.channelSlots)
        if (slot.written && slot.pointBlock == pointBlock)
            names.push_back(slot.name);
    return names;
}

} // namespace

Script Script::compile(std::string_view text, std::span<const ScriptParam> params,
                       std::span<const std::string> writes) {
    // Runs before compiling, so a bad entry is reported ahead of any error in the text.
    for (const std::string& entry : writes)
        if (!isWritesEntry(entry))
            throw ScriptError(
                "\"writes\" lists P, width, color and channel.name, not '" + entry + "'", 0, 0);
    auto impl = std::make_shared<Impl>();
    impl->program = detail::compileScript(text, params, writes);
    // The span does not own its params, so the program keeps copies that outlive the caller's
    // array.
    impl->params.assign(params.begin(), params.end());
    return Script(std::move(impl));
}

std::vector<std::string> Script::readChannels() const {
    return impl_ ? impl_->program.expressions.channelNames : std::vector<std::string>{};
}

std::vector<std::string> Script::pointChannelsWritten() const {
    return channelsWrittenBy(impl_.get(), true);
}

std::vector<std::string> Script::strandChannelsWritten() const {
    return channelsWrittenBy(impl_.get(), false);
}

bool Script::readsGuides() const { return impl_ && impl_->program.readsGuides; }

bool Script::readsLongest() const { return impl_ && impl_->program.readsLongest; }

bool Script::writesP() const { return impl_ && impl_->program.writesP; }

bool Script::writesWidth() const {
    return impl_ && (impl_->program.writesStrandWidth || impl_->program.writesPointWidth);
}

bool Script::writesColor() const {
    return impl_ && (impl_->program.writesStrandColor || impl_->program.writesPointColor);
}

} // namespace velloran
