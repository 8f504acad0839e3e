/*
 * Turns the names and calls in a script's expressions into instructions. extendDottedName first
 * joins channel and prev names into one base, so that later lookups compare whole strings such as
 * "channel.wet". readScriptName then tries channels, prev, locals, fixed inputs and params in that
 * order, and parseScriptCall handles the script's own functions and ramp params. Both return an
 * empty optional, with nothing appended, for a name they don't know, which leaves it to the
 * caller. Locals, params and channel slots come from script_, which the statement parser fills and
 * changes as it goes.
 */
#include "expression/detail/ExpressionParser.h"

#include "expression/detail/asciiText.h"

#include <array>

namespace velloran::detail {

namespace {

struct FixedInput {
    std::string_view name;
    std::uint16_t first;
    ValueType type;
};

// The inputs a script reads by name, in registers every run fills.
constexpr std::array<FixedInput, 7> fixedInputs = {{
    {"P", registerP, ValueType::Vector},
    {"width", registerWidth, ValueType::Number},
    {"color", registerColor, ValueType::Vector},
    {"tangent", registerTangent, ValueType::Vector},
    {"root", registerRoot, ValueType::Vector},
    {"tip", registerTip, ValueType::Vector},
    {"pointCount", registerPointCount, ValueType::Number},
}};

const FixedInput* fixedInput(const std::string& name) {
    for (const FixedInput& input : fixedInputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

int scriptBuiltinOf(const std::string& name) {
    if (name == "strandPoint")
        return StrandPoint;
    if (name == "guidePoint")
        return GuidePoint;
    if (name == "scalpNormal")
        return ScalpNormal;
    if (name == "closestOnScalp")
        return ClosestOnScalp;
    return -1;
}

} // namespace

// Has to run right after readName, before any space is skipped, because the '.' must be at the
// current position. Other names are left as they are.
void ExpressionParser::extendDottedName(Name& name) {
    if (name.base != "channel" && name.base != "prev")
        return;
    // A one-letter name after the dot may already have been split off as a component, so it is
    // joined back: base "channel" with suffix 'x' becomes "channel.x" with no suffix.
    if (name.suffix) {
        name.base = name.base + '.' + name.suffix;
        name.suffix = 0;
        return;
    }
    if (peek() != '.')
        return;
    std::size_t end = position_ + 1;
    while (end < text_.size() && isNameCharacter(text_[end]))
        ++end;
    if (end == position_ + 1) {
        ++position_;
        fail("expected a name after '" + name.base + ".'");
    }
    // The copied text starts at the dot itself: with ".wet" ahead, "channel" becomes "channel.wet"
    // and the position moves on by 4.
    name.base += text_.substr(position_, end - position_);
    position_ = end;
}

// params and the program's paramSlots run in parallel, so index k in one belongs to index k in the
// other. When the name isn't found, slot keeps the value it had.
const ScriptParam* ExpressionParser::scriptParam(const std::string& name,
                                                 std::uint16_t* slot) const {
    const std::span<const ScriptParam> params = script_->params;
    for (std::size_t k = 0; k < params.size(); ++k)
        if (params[k].name == name) {
            if (slot)
                *slot = script_->program.paramSlots[k];
            return &params[k];
        }
    return nullptr;
}

// Returns a reference because assignTarget marks the slot itself as written and notes its block.
ScriptChannelSlot& ExpressionParser::channelSlotOf(const std::string& channel) {
    for (ScriptChannelSlot& slot : script_->program.channelSlots)
        if (slot.name == channel)
            return slot;
    // Every "channel." entry of the writes list has its slot.
    fail("channel." + channel + " has no slot");
}

ValueType ExpressionParser::emitLoadComponent(std::uint16_t first, ValueType type, char suffix,
                                              const std::string& subject) {
    if (suffix && type == ValueType::Number)
        fail(subject + " is a number: it has no components");
    // The whole vector is loaded even when one component is wanted; Component then picks that one
    // out, and the result counts as a number.
    append({.op = Opcode::LoadRegister,
            .count = static_cast<std::uint8_t>(type == ValueType::Vector ? 3 : 1),
            .slot = first});
    if (!suffix)
        return type;
    append({.op = Opcode::Component, .arg = static_cast<std::uint8_t>(componentOf(suffix))});
    return ValueType::Number;
}

std::optional<ValueType> ExpressionParser::readScriptName(const Name& name) {
    ScriptCompilation& script = *script_;
    const std::string& base = name.base;
    if (base.starts_with("channel.")) {
        // 8 is the length of "channel.", so only the channel's own name is left.
        const std::string channel = base.substr(8);
        // A channel the script may write is read from its register, where assignments to it are
        // stored, so a read after "channel.wet = 1;" sees that store. Other channels are read
        // through PushChannel.
        if (script.writes.contains(base))
            append({.op = Opcode::LoadRegister, .count = 1, .slot = channelSlotOf(channel).reg});
        else
            append({.op = Opcode::PushChannel, .slot = channelSlot(channel)});
        return ValueType::Number;
    }
    if (base == "channel")
        fail("channel.name reads a channel: expected '.' and its name");
    if (base == "prev" || base.starts_with("prev.")) {
        if (base != "prev.P")
            fail("prev has .P alone (the point before, as this run left it)");
        if (!script.pointBlock)
            fail("prev.P is per point: read it in a per point block");
        append({.op = Opcode::LoadRegister, .count = 3, .slot = registerPrevP});
        return ValueType::Vector;
    }
    if (const auto local = script.locals.find(base); local != script.locals.end())
        return emitLoadComponent(local->second.first, local->second.type, name.suffix, "$" + base);
    if (const FixedInput* input = fixedInput(base))
        return emitLoadComponent(input->first, input->type, name.suffix, base);
    std::uint16_t slot = 0;
    // A ramp has no plain value to load, so naming it without an argument fails, while a color
    // param loads as a vector and the remaining kinds as one number.
    if (const ScriptParam* param = scriptParam(base, &slot)) {
        if (param->kind == ScriptParamRamp)
            fail("$" + base + " is a ramp: read it as $" + base + "(x), x from 0 to 1");
        return emitLoadComponent(
            slot, param->kind == ScriptParamColor ? ValueType::Vector : ValueType::Number,
            name.suffix, "$" + base);
    }
    return std::nullopt;
}

// Starts just after the '('. When applied is set, the argument has been compiled already and the
// parentheses must be empty; otherwise exactly one argument is parsed here.
std::optional<ValueType> ExpressionParser::parseScriptCall(const std::string& name,
                                                           std::optional<AppliedValue> applied) {
    int builtin = scriptBuiltinOf(name);
    std::uint16_t slot = 0;
    // The four fixed function names are tried first, so a ramp param with one of those names can't
    // be called. A param of another kind is not callable.
    if (builtin < 0) {
        const ScriptParam* param = scriptParam(name, &slot);
        if (!param || param->kind != ScriptParamRamp)
            return std::nullopt;
        builtin = RampCall;
    }
    ValueType argument = ValueType::Number;
    skipSpace();
    if (applied) {
        if (peek() != ')')
            fail(name + " takes one argument");
        argument = applied->type;
    } else {
        if (peek() == ')')
            fail(name + " takes one argument");
        argument = parseApplication();
        skipSpace();
        if (peek() != ')')
            fail(name + " takes one argument: expected ')'");
    }
    ++position_;
    const bool takesPoint = builtin == ScalpNormal || builtin == ClosestOnScalp;
    if (!takesPoint && argument == ValueType::Vector)
        fail(name + "'s argument is a number, not a vector");
    // The two functions that take a point also accept a number, which is spread over three
    // components: closestOnScalp(0) looks up [0, 0, 0].
    if (takesPoint && argument == ValueType::Number)
        append({.op = Opcode::Splat});
    // count is the number of values taken and width the number given back: 1 and 1 for a ramp, 1
    // and 3 for strandPoint and guidePoint, 3 and 3 for the two that take a point. slot is set for
    // ramps and stays 0 for the others.
    append({.op = Opcode::CallScript,
            .arg = static_cast<std::uint8_t>(builtin),
            .count = static_cast<std::uint8_t>(takesPoint ? 3 : 1),
            .width = static_cast<std::uint8_t>(builtin == RampCall ? 1 : 3),
            .slot = slot});
    if (builtin == GuidePoint)
        script_->program.readsGuides = true;
    return builtin == RampCall ? ValueType::Number : ValueType::Vector;
}

} // namespace velloran::detail
