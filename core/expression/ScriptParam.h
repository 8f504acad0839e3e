#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velloran {

// The kinds of a script node's params as scripts see them.
enum ScriptParamKind : std::int32_t {
    // One number: the types number and length.
    ScriptParamNumber = 0,
    // A whole number; with a max it may bound a loop.
    ScriptParamInt = 1,
    ScriptParamBool = 2,
    // The index of an enum's choice.
    ScriptParamChoice = 3,
    // Three numbers, read as a vector.
    ScriptParamColor = 4,
    // A curve the script calls, $name(x).
    ScriptParamRamp = 5,
};

// What the script compiler is told of one param of its node.
struct ScriptParam {
    // Scripts read it as $ and the name.
    std::string name;
    std::int32_t kind = ScriptParamNumber;
    // An int param's max when its file gives one; empty for every other kind.
    std::optional<double> max;
};

} // namespace velloran
