/*
 * Compiles a script's per strand and per point blocks straight into instruction lists in one pass.
 * parseScript chooses the list code_ points to, and the statements append to it in reading order.
 * Values live in numbered registers: assignTarget finds where a name is kept, compileAssignment
 * stores there, and new locals and loop counters take registers that are not given back. An if or
 * a for becomes jumps whose targets are filled in once the code they skip has been emitted.
 * script_ serves both blocks, so locals, write flags and the register count carry over from the
 * first to the second.
 */
#include "expression/detail/ExpressionParser.h"

#include "expression/BuiltinFunction.h"
#include "expression/detail/asciiText.h"

#include <algorithm>
#include <array>

namespace velloran::detail {

namespace {

// The names a script reads by itself, which it may not assign or count with.
constexpr std::array<std::string_view, 9> scriptInputNames = {
    "P", "width", "color", "tangent", "prev", "root", "tip", "pointCount", "channel"};

bool isScriptInputName(const std::string& name) {
    return std::find(scriptInputNames.begin(), scriptInputNames.end(), name) !=
           scriptInputNames.end();
}

constexpr std::uint8_t builtinMin = 16;
constexpr std::uint64_t maxLoopBound = 100000;

Instruction load(std::uint16_t first, int count) {
    return {.op = Opcode::LoadRegister, .count = static_cast<std::uint8_t>(count), .slot = first};
}
Instruction store(std::uint16_t first, int count) {
    return {.op = Opcode::StoreRegister, .count = static_cast<std::uint8_t>(count), .slot = first};
}

} // namespace

void ExpressionParser::parseScript() {
    ScriptProgram& program = script_->program;
    skipSpace();
    while (!atEnd()) {
        Name word;
        if (!readName(word) || word.written() != "per")
            fail("a script is made of blocks: per strand { ... } and per point { ... }");
        skipSpace();
        Name kind;
        if (!readName(kind) || (kind.written() != "strand" && kind.written() != "point"))
            fail("expected 'strand' or 'point' after 'per'");
        const bool point = kind.written() == "point";
        // These three checks leave three legal shapes: a strand block alone, a point block alone,
        // or a strand block followed by a point block.
        if (!point && program.hasStrandBlock)
            fail("a script has one per strand block");
        if (!point && program.hasPointBlock)
            fail("the per strand block comes before the per point block");
        if (point && program.hasPointBlock)
            fail("a script has one per point block");
        (point ? program.hasPointBlock : program.hasStrandBlock) = true;
        // Both must be switched before any statement is parsed: pointBlock decides which names can
        // be read or written, code_ decides which list receives the instructions.
        script_->pointBlock = point;
        code_ = point ? &program.pointCode : &program.strandCode;
        skipSpace();
        if (peek() != '{')
            fail("expected '{' after per " + kind.written());
        ++position_;
        parseScriptStatements();
        // parseScriptStatements returns with the position still on the closing '}', so the caller
        // steps over it.
        ++position_;
        skipSpace();
    }
    if (!program.hasStrandBlock && !program.hasPointBlock)
        fail("the script is empty: write a per point { ... } block (or per strand { ... })");
}

void ExpressionParser::parseScriptStatements() {
    for (;;) {
        skipSpace();
        if (atEnd())
            fail("expected '}': a block is not closed");
        if (peek() == '}')
            return;
        parseScriptStatement();
    }
}

void ExpressionParser::parseScriptStatement() {
    DepthRaise raise(*this);
    skipSpace();
    Name name;
    if (!readName(name))
        fail("expected a statement: an assignment ($name = ...;), an if or a for");
    extendDottedName(name);
    const std::string written = name.written();
    skipSpace();
    // Only an "if" directly before '(' is a condition; otherwise the word falls through and is
    // treated as a name to assign. "for" has no such escape and opens a loop wherever a statement
    // starts with it.
    if (written == "if" && peek() == '(') {
        parseScriptIf();
        return;
    }
    if (written == "for") {
        parseFor();
        return;
    }
    if (written == "else")
        fail("an else without its if");
    if (written == "per")
        fail("blocks don't nest: close this one before per");
    int op = -1;
    // The look ahead keeps comparisons out: "a == b" is not read as "a =" followed by "= b", and
    // "a +== b" is refused in the same way.
    if (peek() == '=' && peek(1) != '=') {
        position_ += 1;
    } else if (compoundOperatorOf(peek()) >= 0 && peek(1) == '=' && peek(2) != '=') {
        op = compoundOperatorOf(peek());
        position_ += 2;
    } else {
        fail("expected '=' after " + written + ": a statement assigns a value (" + written +
             " = ...;)");
    }
    compileAssignment(name, op);
    skipSpace();
    if (peek() != ';')
        fail("expected ';' after the value of " + written);
    ++position_;
}

// Emits the value and then a store. For a compound operator the old value is loaded first, so that
// it is the left operand: "width *= 2" gives load width, push 2, multiply, store width.
void ExpressionParser::compileAssignment(const Name& name, int op) {
    const std::string& base = name.base;
    const char suffix = name.suffix;
    // The target is looked up before the value is compiled, but a new local is entered in locals
    // only afterwards. In a first "$a = $a + 1" the right side therefore does not find $a as a
    // local.
    AssignTarget target = assignTarget(base, op >= 0);
    if (suffix && !target.exists)
        fail("$" + base + " is set whole first ($" + base + " = [x, y, z];), then a component");
    if (suffix && target.type == ValueType::Number)
        fail(base + " is a number: it has no components");
    ValueType value = ValueType::Number;
    if (op >= 0) {
        ValueType left = target.type;
        append(load(target.first, left == ValueType::Vector ? 3 : 1));
        if (suffix) {
            append(
                {.op = Opcode::Component, .arg = static_cast<std::uint8_t>(componentOf(suffix))});
            // Once one component has been picked out, the left operand is a single number,
            // whatever the type of the whole variable.
            left = ValueType::Number;
        }
        const ValueType right = parseApplication();
        value = emitOperator(static_cast<std::uint8_t>(op), left, right);
    } else {
        value = parseApplication();
    }
    // The first assignment fixes a local's type and its number of registers for the rest of the
    // script. After "$v = [1, 2, 3];" a later "$v = 2;" is spread over three components, while a
    // vector given to a number local fails.
    if (!target.exists) {
        target.first = allocateRegisters(value == ValueType::Vector ? 3 : 1);
        target.type = value;
        script_->locals[base] = {target.first, value, false};
    }
    const ValueType slotType = suffix ? ValueType::Number : target.type;
    if (slotType == ValueType::Vector && value == ValueType::Number) {
        append({.op = Opcode::Splat});
    } else if (slotType == ValueType::Number && value == ValueType::Vector) {
        const bool local = script_->locals.contains(base) && !suffix;
        const std::string subject = suffix ? name.written() : (local ? "$" + base : base);
        fail(subject + " is a number, not a vector (use .x, length(...) or dot(...))");
    }
    // A vector occupies three consecutive registers, so a single component is stored at the first
    // register plus its index, leaving the other two untouched.
    const int component = suffix ? componentOf(suffix) : 0;
    append(store(static_cast<std::uint16_t>(target.first + component),
                 slotType == ValueType::Vector ? 3 : 1));
}

void ExpressionParser::checkWrites(const std::string& entry) {
    if (!script_->writes.contains(entry))
        fail(entry + " is not in the node's \"writes\": add \"" + entry +
             "\" to the header to change it");
}

// Resolves the left side of an assignment and records the write in the program's flags as it goes.
// A result with exists unset comes back only for a plain "=" on an unknown name, which tells
// compileAssignment to create a local; the other refusals fail here.
ExpressionParser::AssignTarget ExpressionParser::assignTarget(const std::string& base,
                                                              bool compound) {
    ScriptCompilation& script = *script_;
    ScriptProgram& program = script.program;
    if (base.starts_with("channel.")) {
        checkWrites(base);
        ScriptChannelSlot& slot = channelSlotOf(base.substr(8));
        // pointBlock on a slot means something only once written is set, so written is tested
        // first. Repeated writes within the same block pass.
        if (slot.written && slot.pointBlock != script.pointBlock)
            fail(base + " is written per " + (slot.pointBlock ? "point" : "strand") +
                 " already: a channel is a strand's or a point's, written in one block");
        slot.written = true;
        slot.pointBlock = script.pointBlock;
        return {slot.reg, ValueType::Number, true};
    }
    if (base == "P") {
        checkWrites("P");
        if (!script.pointBlock)
            fail("P is per point: change it in a per point block");
        program.writesP = true;
        return {registerP, ValueType::Vector, true};
    }
    if (base == "width") {
        // Width and color can be written in both blocks, so each block has its own flag, unlike P,
        // which belongs to the point block alone.
        checkWrites("width");
        (script.pointBlock ? program.writesPointWidth : program.writesStrandWidth) = true;
        return {registerWidth, ValueType::Number, true};
    }
    if (base == "color") {
        checkWrites("color");
        (script.pointBlock ? program.writesPointColor : program.writesStrandColor) = true;
        return {registerColor, ValueType::Vector, true};
    }
    if (const auto local = script.locals.find(base); local != script.locals.end()) {
        if (local->second.counter)
            fail("$" + base + " is the for loop's counter: it can't be assigned");
        return {local->second.first, local->second.type, true};
    }
    // P, width and color have already returned above, so the names that still match here are the
    // read-only ones.
    if (isScriptInputName(base) || base.starts_with("prev."))
        fail(base + " is an input of the script (read only): assign P, width, color, "
                    "channel.name or a local of another name");
    if (scriptParam(base))
        fail("$" + base + " is a param of the node (read only): copy it into a local to change it");
    if (compound)
        fail("$" + base + " is read before it is set");
    return {};
}

// Hands out consecutive registers by moving registerCount forward. The limit is checked before the
// count changes, so registerCount does not pass maxScriptRegisters here.
std::uint16_t ExpressionParser::allocateRegisters(std::size_t count) {
    ScriptProgram& program = script_->program;
    if (program.registerCount + count > maxScriptRegisters)
        fail("too many locals");
    const auto first = static_cast<std::uint16_t>(program.registerCount);
    program.registerCount += count;
    return first;
}

// Appends a jump without a target and returns its index, which the caller keeps until the target
// is known.
std::size_t ExpressionParser::emitJump(Opcode op) {
    if (code_->size() >= maxBlockInstructions)
        fail("the script is too long");
    append({.op = op});
    return code_->size() - 1;
}

// Points the jump at the next instruction to be appended. At the end of a block that is one past
// the last instruction, which is why a size equal to the limit is still accepted here.
void ExpressionParser::patchJump(std::size_t jump) {
    if (code_->size() > maxBlockInstructions)
        fail("the script is too long");
    (*code_)[jump].slot = static_cast<std::uint16_t>(code_->size());
}

void ExpressionParser::parseScriptBody(const std::string& what) {
    skipSpace();
    if (peek() != '{')
        fail("expected '{': " + what + "'s statements are in braces");
    ++position_;
    parseScriptStatements();
    ++position_;
}

// Starts on the '('. With a condition of 3 instructions at 0 to 2, JumpIfZero is at 3; a then part
// of 2 fills 4 and 5, Jump is at 6, and the else part starts at 7. JumpIfZero is patched to 7, and
// Jump to the first instruction after the else part.
void ExpressionParser::parseScriptIf() {
    ++position_;
    if (parseApplication() == ValueType::Vector)
        fail("an if's condition is a number, not a vector");
    skipSpace();
    if (peek() != ')')
        fail("expected ')' after the if's condition");
    ++position_;
    const std::size_t skipThen = emitJump(Opcode::JumpIfZero);
    parseScriptBody("an if");
    skipSpace();
    const std::size_t afterThen = position_;
    Name word;
    if (!readName(word) || word.written() != "else") {
        // The word just read may be the start of the next statement, so the position goes back
        // before it.
        position_ = afterThen;
        patchJump(skipThen);
        return;
    }
    // The jump over the else part has to be emitted before skipThen is patched; the other way
    // round, a false condition would land on that jump and skip the else part too.
    const std::size_t skipElse = emitJump(Opcode::Jump);
    patchJump(skipThen);
    skipSpace();
    const std::size_t afterElse = position_;
    Name next;
    if (readName(next) && next.written() == "if" && (skipSpace(), peek() == '(')) {
        // An else-if nests like any if.
        DepthRaise raise(*this);
        parseScriptIf();
    } else {
        position_ = afterElse;
        parseScriptBody("an else");
    }
    patchJump(skipElse);
}

// Counts from the first bound up to but not including the second: "0 .. 8" runs the body for 0 to
// 7, and "5 .. 3" not at all, since the test comes before the body.
void ExpressionParser::parseFor() {
    ScriptCompilation& script = *script_;
    constexpr std::string_view counterExpected =
        "expected the loop's counter after for: for $i in 0 .. 8 { ... }";
    Name counter;
    if (!readName(counter) || counter.suffix)
        fail(counterExpected);
    const std::string& name = counter.base;
    if (script.locals.contains(name) || isScriptInputName(name) || scriptParam(name))
        fail("$" + name + " is taken: name the loop's counter otherwise");
    skipSpace();
    Name in;
    if (!readName(in) || in.written() != "in")
        fail("expected 'in' after for $" + name + " (for $i in 0 .. 8 { ... })");
    const std::uint16_t first = allocateRegisters(1);
    parseLoopBound();
    append(store(first, 1));
    skipSpace();
    if (!(peek() == '.' && peek(1) == '.'))
        fail("expected '..' between the loop's bounds: for $i in 0 .. 8");
    position_ += 2;
    // The loop returns here, after the counter's first store; jumping any earlier would reset the
    // counter on each round.
    const std::size_t top = code_->size();
    append(load(first, 1));
    parseLoopBound();
    append({.op = Opcode::Infix, .arg = OperatorLess});
    const std::size_t exit = emitJump(Opcode::JumpIfZero);
    // The counter becomes visible only after both bounds are compiled, and its counter flag makes
    // assignTarget refuse writes to it in the body.
    script.locals[name] = {first, ValueType::Number, true};
    parseScriptBody("a for loop");
    append(load(first, 1));
    append({.op = Opcode::PushConstant, .value = 1.0f});
    append({.op = Opcode::Infix, .arg = OperatorAdd});
    append(store(first, 1));
    const std::size_t back = emitJump(Opcode::Jump);
    (*code_)[back].slot = static_cast<std::uint16_t>(top);
    patchJump(exit);
    // Frees the name, not the register: a later loop can use $i again and gets a register of its
    // own.
    script.locals.erase(name);
}

void ExpressionParser::parseLoopBound() {
    skipSpace();
    if (isDigit(peek())) {
        std::uint64_t value = 0;
        while (isDigit(peek())) {
            // The limit is tested after each digit, so value never goes beyond 1000009 and cannot
            // overflow, however long the number is.
            value = value * 10 + static_cast<std::uint64_t>(peek() - '0');
            if (value > maxLoopBound)
                fail("a loop's bound is 100000 at most");
            ++position_;
        }
        // A '.' is allowed only as the start of "..", so "0..8" works without spaces while "8.5"
        // and "8x" fail.
        if (isLetter(peek()) || peek() == '_' || (peek() == '.' && peek(1) != '.'))
            fail("a loop's bounds are whole numbers (or whole-number params with a max)");
        append({.op = Opcode::PushConstant, .value = static_cast<float>(value)});
        return;
    }
    Name name;
    if (readName(name)) {
        std::uint16_t slot = 0;
        const ScriptParam* param = name.suffix ? nullptr : scriptParam(name.base, &slot);
        if (!param || param->kind != ScriptParamInt || !param->max)
            fail("a loop's bound is a whole number written out or a whole-number param with a "
                 "max, not " +
                 name.written() + " (a script always finishes)");
        append(load(slot, 1));
        // The param's value is capped when the script runs, by the smaller of its declared max and
        // 100000: with a max of 50, a value of 200 counts as 50.
        append({.op = Opcode::PushConstant,
                .value = static_cast<float>(std::min(*param->max, double(maxLoopBound)))});
        append({.op = Opcode::Call, .arg = builtinMin, .count = 2, .width = 1});
        return;
    }
    fail("a loop's bounds are whole numbers written out, for $i in 0 .. 8 (or a whole-number "
         "param)");
}

} // namespace velloran::detail
