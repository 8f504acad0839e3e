/*
 * Parses the assignments and ifs of an expression, where variables are pieces of code and not
 * registers. Each assignment compiles its value into a definition of its own, and variables_ maps
 * a name to its latest one. An if has no jumps: both branches are parsed from the same starting
 * definitions, then each variable they set gets a merged definition that selects between the two
 * values. assigned_ points to the innermost open branch, which remembers what to restore when it
 * closes.
 */
#include "expression/detail/ExpressionParser.h"

#include <set>

namespace velloran::detail {

// Gives -1 for a character that is no compound operator; callers test for that before using the
// result as an operator.
int compoundOperatorOf(char c) {
    switch (c) {
    case '+':
        return OperatorAdd;
    case '-':
        return OperatorSubtract;
    case '*':
        return OperatorMultiply;
    case '/':
        return OperatorDivide;
    case '%':
        return OperatorRemainder;
    case '^':
        return OperatorPower;
    default:
        return -1;
    }
}

// Returns false when the text is no statement, as with "a == b". Once a name has been read, the
// position goes back to it, so the caller can parse the same text in another way.
bool ExpressionParser::parseStatement() {
    DepthRaise raise(*this);
    skipSpace();
    const std::size_t start = position_;
    Name name;
    if (!readName(name))
        return false;
    const std::string written = name.written();
    skipSpace();
    if (written == "else" && peek() == '{')
        fail("an else without its if");
    if (written == "if" && peek() == '(') {
        parseIf();
        return true;
    }
    int op = -1;
    std::size_t tokenLength = 0;
    if (peek() == '=' && peek(1) != '=') {
        tokenLength = 1;
    } else if (compoundOperatorOf(peek()) >= 0 && peek(1) == '=' && peek(2) != '=') {
        op = compoundOperatorOf(peek());
        tokenLength = 2;
    } else {
        position_ = start;
        return false;
    }
    if (name.suffix)
        fail("assign a whole vector ($v = [x, y, z];), not one component");
    position_ += tokenLength;

    auto definition = std::make_shared<VariableDefinition>();
    std::vector<Instruction>* outer = code_;
    // append writes to whatever code_ points to, so it is turned to the new definition while the
    // value compiles and must be turned back afterwards.
    code_ = &definition->code;
    if (op < 0) {
        definition->type = parseApplication();
    } else {
        // The old value is compiled into the new definition as the left operand. After "$a = 2;",
        // "$a += 3;" holds the code for 2, the code for 3 and an add.
        const ValueType left = parseNameReference(name);
        const ValueType right = parseApplication();
        definition->type = emitOperator(static_cast<std::uint8_t>(op), left, right);
    }
    code_ = outer;

    skipSpace();
    if (peek() != ';')
        fail("expected ';' after the value of $" + name.base);
    ++position_;
    // Done last, so that the value on the right still reads the previous definition of the same
    // name.
    assignVariable(name.base, std::move(definition));
    return true;
}

// Inside a branch, the definition from before the branch is saved on the first assignment only; a
// second one must not replace it with a value from the branch itself. A null entry means that the
// name did not exist.
void ExpressionParser::assignVariable(const std::string& name, Definition definition) {
    if (assigned_ && !assigned_->before.contains(name)) {
        const auto found = variables_.find(name);
        assigned_->before.emplace(name, found != variables_.end() ? found->second : nullptr);
    }
    variables_[name] = std::move(definition);
}

// Takes out the values the branch ended with and puts variables_ back as it was before. Names that
// were new in the branch are erased.
ExpressionParser::Definitions ExpressionParser::closeBranch(const Branch& branch) {
    Definitions values;
    for (const auto& [name, before] : branch.before) {
        values.emplace(name, variables_[name]);
        if (before)
            variables_[name] = before;
        else
            variables_.erase(name);
    }
    return values;
}

void ExpressionParser::parseIf() {
    skipSpace();
    if (peek() != '(')
        fail("expected '(' after if");
    ++position_;
    // The condition is kept in a list of its own because it is copied into the merged definition
    // of each variable the if sets.
    std::vector<Instruction> condition;
    std::vector<Instruction>* outerCode = code_;
    code_ = &condition;
    const ValueType conditionType = parseApplication();
    code_ = outerCode;
    if (conditionType == ValueType::Vector)
        fail("an if's condition is a number, not a vector");
    skipSpace();
    if (peek() != ')')
        fail("expected ')' after the if's condition");
    ++position_;

    Branch* outer = assigned_;
    Branch thenBranch;
    assigned_ = &thenBranch;
    parseBlock();
    // The then branch must be closed before the else is parsed, or the else would read values set
    // in the then part.
    const Definitions thenValues = closeBranch(thenBranch);

    Branch elseBranch;
    assigned_ = &elseBranch;
    skipSpace();
    const std::size_t afterIf = position_;
    Name word;
    if (readName(word) && word.written() == "else") {
        const std::size_t afterElse = position_;
        skipSpace();
        Name next;
        if (readName(next) && next.written() == "if" && (skipSpace(), peek() == '(')) {
            // An else-if nests like any if.
            DepthRaise raise(*this);
            parseIf();
        } else {
            position_ = afterElse;
            parseBlock();
        }
    } else {
        position_ = afterIf;
    }
    const Definitions elseValues = closeBranch(elseBranch);
    // Restored before the merged values are assigned, so that an enclosing branch records them as
    // its own assignments; the pointer would otherwise still refer to a local of this call.
    assigned_ = outer;

    // With both branches closed, variables_ holds the state from before the if, which is the value
    // of a branch that did not set the name. With "$a = 1; if (c) { $a = 2; }" the then value is 2
    // and the else value 1.
    const auto valueIn = [this](const Definitions& branch, const std::string& name) {
        if (const auto found = branch.find(name); found != branch.end())
            return found->second;
        const auto before = variables_.find(name);
        return before != variables_.end() ? before->second : Definition();
    };
    // A set, so a name assigned in both branches is merged once.
    std::set<std::string> names;
    for (const auto& entry : thenValues)
        names.insert(entry.first);
    for (const auto& entry : elseValues)
        names.insert(entry.first);
    for (const std::string& name : names) {
        assignVariable(name, mergeIfBranches(condition, name, valueIn(thenValues, name),
                                             valueIn(elseValues, name)));
    }
}

void ExpressionParser::parseBlock() {
    skipSpace();
    if (peek() != '{')
        fail("expected '{': an if's statements are in braces, if (c) { $a = 1; }");
    ++position_;
    parseStatements();
    skipSpace();
    if (peek() != '}')
        fail("expected '}'");
    ++position_;
    skipSpace();
    if (peek() == ';')
        ++position_;
}

void ExpressionParser::parseStatements() {
    for (;;) {
        skipSpace();
        // At the end of the text the loop goes on to parseStatement, which finds no name, so an
        // unclosed block ends in an error and not in an endless loop.
        if (!atEnd() && peek() == '}')
            return;
        if (!parseStatement())
            fail("expected an assignment ($name = ...;) or an if inside { }");
    }
}

// Without a definition, the name may still be one that compileKnownName can compile; its code then
// stands in as the branch's value. Null means that the name has no value on that side.
ExpressionParser::Definition ExpressionParser::branchValue(const std::string& name,
                                                           const Definition& inBranch) {
    if (inBranch)
        return inBranch;
    auto known = std::make_shared<VariableDefinition>();
    std::vector<Instruction>* outer = code_;
    code_ = &known->code;
    const std::optional<ValueType> type = compileKnownName(name);
    code_ = outer;
    if (!type)
        return nullptr;
    known->type = *type;
    return known;
}

ExpressionParser::Definition
ExpressionParser::mergeIfBranches(const std::vector<Instruction>& condition,
                                  const std::string& name, const Definition& thenDefinition,
                                  const Definition& elseDefinition) {
    const Definition thenValue = branchValue(name, thenDefinition);
    const Definition elseValue = branchValue(name, elseDefinition);
    if (!thenValue || !elseValue) {
        auto oneBranch = std::make_shared<VariableDefinition>();
        // The message is stored and not raised here, so an if may set a variable in one branch
        // only and still compile. The checks below pass such a stored error on through enclosing
        // ifs.
        oneBranch->deferredError = "$" + name +
                                   " is set in only one branch of an if above: set it before "
                                   "the if too, or in both branches";
        return oneBranch;
    }
    if (!thenValue->deferredError.empty())
        return thenValue;
    if (!elseValue->deferredError.empty())
        return elseValue;
    const std::size_t copied = condition.size() + thenValue->code.size() + elseValue->code.size();
    // The 3 leaves room for the instructions added below, at most one Splat and one select.
    if (copied + 3 > maxExpressionCode)
        fail("the expression is too long once $" + name + "'s if is put in where it is read");
    countInlined(name, copied);

    auto merged = std::make_shared<VariableDefinition>();
    std::vector<Instruction>& code = merged->code;
    code.reserve(copied + 3);
    const bool thenNumber = thenValue->type == ValueType::Number;
    const bool elseNumber = elseValue->type == ValueType::Number;
    code.insert(code.end(), condition.begin(), condition.end());
    code.insert(code.end(), thenValue->code.begin(), thenValue->code.end());
    // Splat has to follow the then code directly, before the else code puts its own value on top.
    // If only one side is a vector, the number on the other side is widened to match.
    if (thenNumber && !elseNumber)
        code.push_back({.op = Opcode::Splat});
    code.insert(code.end(), elseValue->code.begin(), elseValue->code.end());
    if (elseNumber && !thenNumber)
        code.push_back({.op = Opcode::Splat});
    // The operands are laid out as condition, then value, else value. Both values are computed
    // whatever the condition is, and the select keeps one. A condition of 3 instructions with two
    // one-instruction numbers gives 6 in all.
    code.push_back({.op = thenNumber && elseNumber ? Opcode::Select : Opcode::SelectVector});
    merged->type = thenNumber && elseNumber ? ValueType::Number : ValueType::Vector;
    return merged;
}

} // namespace velloran::detail
